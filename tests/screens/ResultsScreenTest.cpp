// The results tree: its lines as pure text, and the screen over the demo round's entries.

#include "client/screens/event/ResultsFrmU.h"
#include "client/screens/event/ResultsRules.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/client/CoreFixture.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// Both times get the same value, so an expected line reads the same whichever of the two is
// printed. The horse is Blaze unless WithHorse changes it, and money left at 0 stands for an entry
// that won nothing.
RoundEntry Entry(const char* div, int place, const char* name, double time, double money = 0) {
    RoundEntry e;
    e.rDiv = div;
    e.place = place;
    e.rName = name;
    e.horse = "Blaze";
    e.rTime = time;
    e.vTime = time;
    e.rMoney = money;
    return e;
}

// Takes the entry by value and returns the changed copy, so it can wrap a call to Entry inside an
// initializer list.
RoundEntry WithHorse(RoundEntry e, const char* horse) {
    e.horse = horse;
    return e;
}

// A line alone: the money column is fifteen wide with its two blanks, as wide as the indent of a
// line without money.
TEST(ResultsRules, LinesShowMoneyOrAnIndentThenPlaceNameHorseAndTime) {
    // The locales are named rather than taken from the machine, because the decimal sign is part
    // of each expected line.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        RoundEntry entry;
        QLocale locale;
        const char* line;
    };
    // Money is printed as short as it goes (150.5 stays "150.5", and 1500.25 gets no thousands
    // separator), while a time always has three decimals (15.3 becomes "15.300").
    for (const Case& c : std::vector<Case>{
             {Entry("1D", 1, "Dana", 15.112, 150), english,
              "$ 150            1  Dana \\ Blaze - 15.112"},
             {Entry("1D", 2, "Jo", 15.3, 150.5), english,
              "$ 150.5          2  Jo \\ Blaze - 15.300"},
             {Entry("1D", 3, "Mel", 15.7), english, "                 3  Mel \\ Blaze - 15.700"},
             {Entry("1D", 1, "Dana", 15.112, 1500.25), german,
              "$ 1500,25        1  Dana \\ Blaze - 15,112"},
         }) {
        // The widths are measured on this one entry, so name and horse get no padding here.
        EXPECT_EQ(ResultLine(c.entry, ColumnsFor({c.entry}, c.locale), c.locale), c.line);
    }
}

// Every column of every line starts at the same place, whatever the money, place, name, horse and
// time are wide, and across divisions.
TEST(ResultsRules, TheLinesOfATreeLineUpInEveryColumn) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The widest values sit in different entries: Maximilian sets ten characters for names,
    // 115.300 seven for times, place 10 two for places, and Juniper, in the second division, seven
    // for horses.
    const auto tree = BuildResults(
        {Entry("1D", 1, "Dana", 15.112, 150), Entry("1D", 2, "Jo", 9.5),
         Entry("1D", 10, "Maximilian", 115.3, 1500.25),
         WithHorse(Entry("2D", 1, "Mel", 16.2), "Juniper"), Entry("2D", 2, "Lou", 16.4, 20)},
        english);
    std::vector<std::string> lines;
    // The headings are dropped and the lines of both divisions joined, so the checks below also
    // compare 2D lines with 1D lines.
    for (const ResultsHeading& h : tree) lines.insert(lines.end(), h.lines.begin(), h.lines.end());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "$ 150             1  Dana       \\ Blaze   -  15.112");
    EXPECT_EQ(lines[1], "                  2  Jo         \\ Blaze   -   9.500");
    EXPECT_EQ(lines[2], "$ 1500.25        10  Maximilian \\ Blaze   - 115.300");
    EXPECT_EQ(lines[3], "                  1  Mel        \\ Juniper -  16.200");
    EXPECT_EQ(lines[4], "$ 20              2  Lou        \\ Blaze   -  16.400");
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.size(), lines[0].size());
        EXPECT_EQ(line.find(" \\ "), lines[0].find(" \\ "));
        EXPECT_EQ(line.find(" - "), lines[0].find(" - "));
        // Fifteen characters of money, two blanks and two of place fill indexes 0 to 18. Places
        // are right-aligned, so a lone digit stands at 18 and "10" takes 17 and 18.
        EXPECT_NE(line[18], ' ') << "every place ends in the same column";
        EXPECT_EQ(line.substr(19, 2), "  ");
        EXPECT_NE(line[21], ' ') << "every name starts in the same column";
    }
}

// The two entries with no division come first and get neither a heading nor a line. No entries at
// all give an empty tree.
TEST(ResultsRules, OneHeadingPerDivisionAndLeadingEmptyDivisionsLeftOut) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto tree =
        BuildResults({Entry("", 0, "Kit", 16), Entry("", 0, "Lou", 17), Entry("1D", 1, "Dana", 15),
                      Entry("1D", 2, "Jo", 15.2), Entry("2D", 1, "Mel", 15.6)},
                     english);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].division, "1D");
    EXPECT_EQ(tree[0].lines.size(), 2u);
    EXPECT_EQ(tree[1].division, "2D");
    EXPECT_EQ(tree[1].lines.size(), 1u);
    EXPECT_TRUE(BuildResults({}, english).empty());
}

// The suite shares one database, while the form is created anew for each test. A test that changes
// rows has to put them back for the next one.
class ResultsScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fx = std::make_unique<coretest::DataModuleFixture>("results"); }
    static void TearDownTestSuite() { fx.reset(); }
    void SetUp() override {
        // ShowResults takes no locale, so the default is pinned here to keep the decimal points of
        // the expected lines independent of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        DoruMod->CVConnected = true;
        AppObj->ProducerID = 1;
        AppObj->Association = "TBRA";
        AppObj->Event = 1;
        AppObj->EClass = "Open 4D";
        platform::ui::CreateForm(ResultsFrm);
    }
    void TearDown() override {
        delete ResultsFrm;
        QLocale::setDefault(QLocale::system());
    }
    // Flattens the tree in display order, each heading followed by its children. A message shown
    // as a single top-level item comes out as a list of one.
    static std::vector<std::string> Items() {
        std::vector<std::string> items;
        for (int i = 0; i < ResultsFrm->ResultsView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* heading = ResultsFrm->ResultsView->topLevelItem(i);
            items.push_back(heading->text(0).toStdString());
            for (int j = 0; j < heading->childCount(); ++j)
                items.push_back(heading->child(j)->text(0).toStdString());
        }
        return items;
    }
    static std::unique_ptr<coretest::DataModuleFixture> fx;
};
std::unique_ptr<coretest::DataModuleFixture> ResultsScreen::fx;

TEST_F(ResultsScreen, TheRoundsPlacedEntriesByDivisionThenTheMessageForARoundWithoutTimes) {
    AppObj->ERound = 1;
    ResultsFrm->ShowResults();
    // Names are padded to Ash Whitley and horses to Juniper, though these stand in different
    // divisions: the widths are shared by the whole tree.
    EXPECT_EQ(Items(),
              (std::vector<std::string>{"1D", "$ 120            1  Dana Demo   \\ Blaze   - 15.112",
                                        "$ 80             2  Jo Rivera   \\ Smoke   - 15.340", "2D",
                                        "$ 60             1  Mel Carter  \\ Juniper - 15.702", "3D",
                                        "$ 40             1  Ash Whitley \\ Copper  - 16.215"}));

    // Only VTime is cleared. RTime keeps its values, which shows that it alone does not bring an
    // entry into the list, and it serves to restore the times below.
    fx->Execute("update wRiders set VTime = 0 where ProducerID = 1 and Event = 1 and Round = 1");
    ResultsFrm->ShowResults();
    EXPECT_EQ(Items(), (std::vector<std::string>{kNoResults}));
    // The checks above are EXPECTs, so this restoring update runs even when one of them fails.
    fx->Execute(
        "update wRiders set VTime = RTime where ProducerID = 1 and Event = 1 and Round = 1");
}

TEST_F(ResultsScreen, NotConnectedKeepsTheTreeAndRefreshNeedsAChoice) {
    AppObj->ERound = 1;
    ResultsFrm->ShowResults();
    const auto before = Items();
    DoruMod->CVConnected = false;
    // The round moves too, so a call that went on to rebuild would be working for another round
    // than the one on show.
    AppObj->ERound = 3;
    ResultsFrm->ShowResults();
    EXPECT_EQ(Items(), before);

    DoruMod->CVConnected = true;
    // Earlier messages are dropped, so LastText can only come from the click below.
    fx->dialogs->Clear();
    ResultsFrm->RefreshResultsBtnClick();  // nothing chosen in the lists
    EXPECT_EQ(fx->dialogs->LastText(), "Choose a Class and Round!");
    EXPECT_EQ(Items(), before);
}

}  // namespace
