// The who-is-coming, draw and drag lines and the chooser's round items, from rows in memory.

#include "client/screens/event/DragList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Entries 1..n in run order; draw numbers run the other way round.
std::vector<RoundEntry> Entries(int n, std::vector<int> dragsAt) {
    std::vector<RoundEntry> entries;
    for (int i = 1; i <= n; ++i) {
        RoundEntry e;
        e.rName = "R" + std::to_string(i);
        e.horse = "H" + std::to_string(i);
        e.run = i;
        e.rDraw = n + 1 - i;
        // ORs over the whole list, so a later number that doesn't match can't clear a flag already
        // set. With {1, 5}, entries 1 and 5 end up flagged, and a number outside 1..n flags
        // nothing.
        for (int d : dragsAt) e.rDrag = e.rDrag || d == i;
        entries.push_back(e);
    }
    return entries;
}

// Fits run-order rounds only, where the printed number, name and horse share one index. Draw-order
// cases spell their lines out.
std::string RunLine(int i) {
    return "  " + std::to_string(i) + "  R" + std::to_string(i) + " / H" + std::to_string(i);
}

const std::string kCurrent = "  ---------Current Drag---------";
const std::string kWarming = "  ---------Warming Up---------";

TEST(DragListTest, WalksTheCurrentDragThenGroupsOfFive) {
    struct Case {
        const char* what;
        std::vector<RoundEntry> entries;
        bool drawOrder;
        int tPos;
        Lines expected;
    };
    // In the first case entry 1's break adds no heading, because the current drag opens there.
    // Entry 5's break opens the warming-up group, which takes five rows, 5 to 9, and row 10 then
    // starts the 3rd drag.
    const std::vector<Case> cases = {
        {"twelve entries, breaks at 1 and 5, arena at 1",
         Entries(12, {1, 5}),
         false,
         1,
         {kCurrent, RunLine(1), RunLine(2), RunLine(3), RunLine(4), kWarming, RunLine(5),
          RunLine(6), RunLine(7), RunLine(8), RunLine(9), "3rd Drag", RunLine(10), RunLine(11),
          RunLine(12)}},
        {"arena past every entry", Entries(4, {1}), false, 9, {kCurrent}},
        {"entries before the arena's position are skipped",
         Entries(6, {}),
         false,
         4,
         {kCurrent, RunLine(4), RunLine(5), RunLine(6)}},
        {"no entries", {}, false, 0, {kCurrent}},
        {"a draw-order round numbers by draw",
         [] {
             // Entry 3 of three has draw 1, so reversing the entries puts them in draw order. The
             // break stays with entry 2, which is also draw 2.
             auto e = Entries(3, {2});
             return std::vector<RoundEntry>{e[2], e[1], e[0]};  // read by RDraw: 1, 2, 3
         }(),
         true,
         0,
         {kCurrent, "  1  R3 / H3", kWarming, "  2  R2 / H2", "  3  R1 / H1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragLines(c.entries, c.drawOrder, c.tPos), c.expected) << c.what;
}

TEST(DragListTest, HeadingsCountDragsWithEnglishOrdinals) {
    // The argument counts rows since the warming-up group began, five to a drag after the first
    // two: 45 / 5 + 2 = 11. The cases cover 11 to 13 and 111, which take "th", against 21 to 23
    // and 121, which don't.
    const std::vector<std::pair<int, std::string>> cases = {
        {5, "3rd Drag"},     {10, "4th Drag"},    {45, "11th Drag"},  {50, "12th Drag"},
        {55, "13th Drag"},   {95, "21st Drag"},   {100, "22nd Drag"}, {105, "23rd Drag"},
        {545, "111th Drag"}, {560, "114th Drag"}, {595, "121st Drag"}};
    for (const auto& [j, heading] : cases) EXPECT_EQ(GetDragLabel(j), heading) << "j = " << j;
}

TEST(DragListTest, SixtyRowsAfterTheCurrentDragRunUpToThe13thDrag) {
    // Entry 1 is the current drag and entry 2 opens the warming-up group, leaving 60 rows. The
    // first five need no numbered heading, and the other 55 make eleven groups, 3rd to 13th.
    auto entries = Entries(61, {1, 2});
    const Lines lines = DragLines(entries, false, 0);
    std::vector<std::string> headings;
    // The dash check leaves out the current drag's heading, which also contains " Drag".
    for (const std::string& l : lines)
        if (l.find(" Drag") != std::string::npos && l.find("---") == std::string::npos)
            headings.push_back(l);
    ASSERT_EQ(headings.size(), 11u);
    EXPECT_EQ(headings.front(), "3rd Drag");
    EXPECT_EQ(headings[9], "12th Drag");
    EXPECT_EQ(headings.back(), "13th Drag");
}

TEST(DragListTest, DrawLinesMarkDragBreaksSoPositionsLineUp) {
    auto entries = Entries(2, {1});
    // Rows keep the order given, so draw 2 comes before draw 1.
    EXPECT_EQ(DrawLines(entries), (Lines{" X 2  R1 / H1", "    1  R2 / H2"}));
}

TEST(DragListTest, ComingListsPairsOrSaysNobodyRegistered) {
    // An empty list still yields one line, and an empty second field keeps the separator's two
    // blanks.
    EXPECT_EQ(ComingLines({}), Lines{"No one has register yet!"});
    EXPECT_EQ(ComingLines({{"Ann", "Amarillo"}, {"Bo", ""}}), (Lines{"  Ann  Amarillo", "  Bo  "}));
}

TEST(DragListTest, RoundItemsReadBackTheirNumber) {
    EXPECT_EQ(RoundItemText({2, "Short Go"}), "2 Short Go");
    EXPECT_EQ(RoundNumberOf("2 Short Go"), 2);
    EXPECT_EQ(RoundNumberOf("12"), 12);
    EXPECT_THROW(RoundNumberOf("Short Go"), std::invalid_argument);
    // The whole first word must be a number, so leading digits alone are not enough.
    EXPECT_THROW(RoundNumberOf("2x Go"), std::invalid_argument);
}

}  // namespace
