// The picture pass without widgets or threads: which rows it looks at, which it repaints, when it
// pauses and when it ends.

#include "client/core/PicturePass.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks the arithmetic that picks the rows of a picture pass and the loop that downloads and
// shows them, without a screen, a network or a thread. Tables of plain numbers go straight to
// VisiblePictureWindow and RoundHalfEven. For the loop, FakeView holds scripted tiles and answers
// and passes them to RunPicturePass as hooks; the hooks write what happened back into the same
// FakeView, where the test reads it after the run. The stop and scroll hooks also steer by that
// record, through the downloads and pauses counted so far.
struct WindowCase {
    const char* name;
    double containerHeight, scrollOffset, tileHeight;
    int firstRow, lastRow;
};

class PictureWindowTable : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PictureWindowTable, GivesTheRowsOfOnePass) {
    const WindowCase& c = GetParam();
    // The last row is the first plus the rounded ratio of container to tile height plus one: 300 /
    // 100 gives 3, so rows 0 to 4, while 250 / 100 gives 2.5, rounded to 2, so rows 0 to 3. The
    // offset is truncated instead: 250 / 100 starts at row 2.
    const PictureWindow window =
        VisiblePictureWindow(c.containerHeight, c.scrollOffset, c.tileHeight);
    EXPECT_EQ(window.firstRow, c.firstRow);
    EXPECT_EQ(window.LastRow(), c.lastRow);
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, PictureWindowTable,
    ::testing::Values(WindowCase{"ThreeSlotsAtTheTop", 300, 0, 100, 0, 4},
                      WindowCase{"RatioTwoAndAHalfRoundsDownToEven", 250, 0, 100, 0, 3},
                      WindowCase{"RatioThreeAndAHalfRoundsUpToEven", 350, 0, 100, 0, 5},
                      WindowCase{"JustBelowAHalfRoundsDown", 349, 0, 100, 0, 4},
                      WindowCase{"ScrolledTwoAndAHalfSlotsTruncates", 300, 250, 100, 2, 6},
                      WindowCase{"ThirdOfAnUnevenHeight", 481, 0, 481 / 3.0, 0, 4},
                      WindowCase{"NotLaidOutYetGivesNoRows", 0, 0, 0, 0, -1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PictureWindow, RepaintsOnlyTheRowsReallyInView) {
    const PictureWindow window = VisiblePictureWindow(300, 0, 100);
    std::vector<int> repainted;
    // LastRow is inclusive; for a window without rows it is -1 and a loop like this one does not
    // run.
    for (int row = window.firstRow; row <= window.LastRow(); ++row) {
        if (window.Repaints(row)) repainted.push_back(row);
    }
    EXPECT_EQ(repainted, (std::vector<int>{0, 1, 2, 3}));
}

TEST(PictureWindow, RoundHalfEvenTable) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, whereas 2.51 is no tie and gives
    // 3.
    const std::vector<std::pair<double, int>> cases = {{0.5, 0},  {1.5, 2},  {2.5, 2}, {3.5, 4},
                                                       {2.51, 3}, {2.49, 2}, {3.0, 3}, {-0.5, 0}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

// A scripted set of tiles and a record of what the pass did with them.
struct FakeView {
    std::vector<std::string> locations;
    std::vector<bool> dirty;
    std::map<std::string, bool> answers;  // address -> download succeeds (default: succeeds)
    std::string notAPicture;              // showPicture throws for this address
    int stopAfterDownloads = -1;
    int scrollAfterPauses = -1;  // the user scrolls one slot after this many pauses

    std::vector<std::string> fetched;
    std::vector<int> shown, repainted;
    std::vector<std::string> failures;
    int pauses = 0;

    explicit FakeView(int count) : dirty(count, true) {
        for (int i = 0; i < count; ++i)
            locations.push_back("http://pictures/" + std::to_string(i) + ".png");
    }

    // The hooks capture this view by pointer, so it must outlive them and stay where it is.
    PicturePassHooks Hooks() {
        PicturePassHooks h;
        h.tileCount = [this] { return static_cast<int>(locations.size()); };
        h.dirty = [this](int row) { return static_cast<bool>(dirty[row]); };
        h.location = [this](int row) { return locations[row]; };
        h.download = [this](const std::string& address, std::vector<unsigned char>& bytes) {
            fetched.push_back(address);
            // The address itself serves as the picture's bytes, which lets showPicture tell which
            // tile it was handed.
            bytes.assign(address.begin(), address.end());
            const auto answer = answers.find(address);
            return answer == answers.end() || answer->second;
        };
        // Throws before it records anything, so a bad picture leaves the tile dirty and out of
        // shown.
        h.showPicture = [this](int row, const std::vector<unsigned char>& bytes, bool repaint) {
            if (std::string(bytes.begin(), bytes.end()) == notAPicture)
                throw std::runtime_error("not a picture");
            shown.push_back(row);
            dirty[row] = false;
            if (repaint) repainted.push_back(row);
        };
        h.showFailure = [this](int, const std::string& text) { failures.push_back(text); };
        h.stopRequested = [this] {
            return stopAfterDownloads >= 0 &&
                   static_cast<int>(fetched.size()) >= stopAfterDownloads;
        };
        h.pause = [this] { ++pauses; };
        // The offset jumps from 0 to 100, one default tile height, once the pause count exceeds
        // scrollAfterPauses; with 0 that is right after the first pause.
        h.scrollOffset = [this] {
            return scrollAfterPauses >= 0 && pauses > scrollAfterPauses ? 100.0 : 0.0;
        };
        return h;
    }
    bool Run(double height = 300, double tileHeight = 100) {
        return RunPicturePass(height, tileHeight, Hooks());
    }
};

TEST(PicturePass, FetchesTheFiveRowsOfAThreeSlotViewAndPausesAfterEach) {
    FakeView view(10);
    EXPECT_TRUE(view.Run());
    EXPECT_EQ(view.shown, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(view.repainted, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(view.pauses, 5);
    EXPECT_FALSE(view.dirty[4]);
    EXPECT_TRUE(view.dirty[5]);
}

// The window asks for rows 0 to 4, but there are three tiles and row 1 is clean, which leaves two
// pictures and two pauses.
TEST(PicturePass, RowsPastTheEndAndCleanTilesCostNoPause) {
    FakeView view(3);
    view.dirty[1] = false;
    EXPECT_TRUE(view.Run());
    EXPECT_EQ(view.shown, (std::vector<int>{0, 2}));
    EXPECT_EQ(view.pauses, 2);

    FakeView clean(2);
    clean.dirty = {false, false};
    EXPECT_FALSE(clean.Run());  // no dirty tile met
    EXPECT_EQ(clean.pauses, 0);
    EXPECT_TRUE(clean.fetched.empty());
}

TEST(PicturePass, RemovesEveryBlankFromTheAddress) {
    FakeView view(1);
    view.locations[0] = " http://pictures/ my banner .png ";
    view.Run();
    EXPECT_EQ(view.fetched, (std::vector<std::string>{"http://pictures/mybanner.png"}));
}

TEST(PicturePass, AFailedDownloadSaysSoAndThePassGoesOn) {
    FakeView view(3);
    view.answers["http://pictures/1.png"] = false;
    view.Run();
    EXPECT_EQ(view.failures,
              (std::vector<std::string>{"Unable to Load Image:http://pictures/1.png"}));
    EXPECT_EQ(view.shown, (std::vector<int>{0, 2}));
    // A failed tile stays dirty, and its row still takes a pause, hence three pauses for two
    // pictures.
    EXPECT_TRUE(view.dirty[1]);
    EXPECT_EQ(view.pauses, 3);
}

TEST(PicturePass, AScrollEndsThePassAfterTheCurrentPicture) {
    FakeView view(10);
    view.scrollAfterPauses = 0;  // scrolled during the first pause
    view.Run();
    EXPECT_EQ(view.shown, (std::vector<int>{0}));
    EXPECT_EQ(view.pauses, 1);
}

TEST(PicturePass, AStopEndsThePassBeforeThePause) {
    FakeView view(10);
    view.stopAfterDownloads = 2;
    view.Run();
    EXPECT_EQ(view.fetched.size(), 2u);
    // The stop shows up after the second download, so only the first picture reached its pause.
    EXPECT_EQ(view.pauses, 1);
}

TEST(PicturePass, BytesThatAreNoPictureEndThePass) {
    FakeView view(5);
    view.notAPicture = "http://pictures/1.png";
    EXPECT_THROW(view.Run(), std::runtime_error);
    EXPECT_EQ(view.shown, (std::vector<int>{0}));
    EXPECT_EQ(view.fetched.size(), 2u);  // nothing after the bad picture
    EXPECT_TRUE(view.failures.empty());
}

TEST(PicturePass, StartsAtTheRowScrolledTo) {
    FakeView view(10);
    PicturePassHooks hooks = view.Hooks();
    // A fixed offset keeps the pass from seeing a scroll. 550 / 100 is 5.5 and is cut to 5;
    // rounding to even would start at 6.
    hooks.scrollOffset = [] { return 550.0; };  // row 5 at the top
    RunPicturePass(300, 100, hooks);
    EXPECT_EQ(view.shown, (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(view.repainted, (std::vector<int>{5, 6, 7, 8}));
}

}  // namespace
