// The timed standings from rows in memory, then the three builders and the choosers' reads on a
// database of their own.

#include "client/screens/event/StandingsBuilders.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/kit/DatasetGrid.h"
#include "platform/db/Dataset.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/StatementLog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Copies the values given from the front, and the remaining places keep the defaults of
// DivisionFormat. Neither list may be longer than its array, as the loops do not check.
DivisionFormat Format(std::vector<double> d, std::vector<double> dt) {
    DivisionFormat f;
    for (size_t k = 0; k < d.size(); ++k) f.d[k] = d[k];
    for (size_t k = 0; k < dt.size(); ++k) f.dt[k] = dt[k];
    return f;
}

// Riders are named R1, R2 and so on by position, and both times are equal, so it makes no
// difference here which one ranks and which is printed. Place and division stay unset: the builder
// under test works them out. The callers pass their times in ascending order.
std::vector<RoundEntry> Times(std::vector<double> times) {
    std::vector<RoundEntry> rows;
    for (size_t i = 0; i < times.size(); ++i) {
        RoundEntry e;
        e.rName = "R" + std::to_string(i + 1);
        e.horse = "H";
        e.vTime = e.rTime = times[i];
        rows.push_back(e);
    }
    return rows;
}

// "heading: place/time place/time ..." per division, for compact expectations.
Lines Summary(const TimedStandingsTree& tree) {
    Lines out;
    for (const StandingsDivision& d : tree.divisions) {
        std::string s = d.heading + ":";
        for (const std::string& line : d.lines) {
            const auto place = line.substr(0, line.find(' '));
            s += " " + place + "/" + line.substr(line.rfind(' ') + 1);
        }
        out.push_back(s);
    }
    return out;
}

TEST(TimedStandingsTest, RanksTimesIntoDivisions) {
    struct Case {
        const char* what;
        DivisionFormat format;
        std::vector<double> times;
        Lines expected;
    };
    // Offsets count from the fastest time. In the first case 15.0 puts the lines at 15.5 and 16.0,
    // so 15.2 stays in 1D, 15.5 opens 2D and 16.0 opens 3D, which has no offset and takes the rest
    // below 900. Places start again at 1 in each division, and after two firsts the next place is
    // 3.
    const std::vector<Case> cases = {
        {"three divisions, the third without an offset",
         Format({1, 1, 1}, {0.5, 1.0, 0, 0.2, 0.3, 0.4}),
         {15.0, 15.2, 15.5, 15.6, 16.0, 20.0},
         {"1D: 1/15.000 2/15.200", "2D: 1/15.500 2/15.600", "3D: 1/16.000 2/20.000"}},
        {"no offsets: everything below 900 is 1D",
         Format({1}, {0, -1, 0, 0, 0, 0}),
         {15.0, 899.999, 900.0, 950.0},
         {"1D: 1/15.000 2/899.999", "NT: 1/900.000 2/950.000"}},
        {"a time on a line goes to the next division",
         Format({1, 1}, {0.5}),
         {15.0, 15.5},
         {"1D: 1/15.000", "2D: 1/15.500"}},
        {"equal times share a place",
         Format({1}, {}),
         {15.2, 15.2, 15.3},
         {"1D: 1/15.200 1/15.200 3/15.300"}},
        {"a division met again opens a new heading",
         Format({1, 1}, {0.5, 0}),
         {15.0, 15.6, 15.6},
         {"1D: 1/15.000", "2D: 1/15.600 1/15.600"}},
    };
    for (const Case& c : cases) {
        // The C locale fixes the decimal point, which the expected texts contain.
        const TimedStandingsTree tree = BuildTimedStandings(c.format, Times(c.times), QLocale::c());
        EXPECT_FALSE(tree.noDivisions) << c.what;
        EXPECT_EQ(Summary(tree), c.expected) << c.what;
    }
}

TEST(TimedStandingsTest, RiderLineAndRegionalSeparator) {
    // The second time is above 900, so it falls under a heading of its own, which is why the
    // German check below finds it in divisions[1].
    auto rows = Times({15.0, 1234.5});
    rows[0].rName = "Dana Demo";
    rows[0].horse = "Blaze";
    const auto english = BuildTimedStandings(Format({1}, {}), rows, QLocale::c());
    EXPECT_EQ(english.divisions[0].lines[0], "1    Dana Demo \\ Blaze - 15.000");
    const auto german =
        BuildTimedStandings(Format({1}, {}), rows, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.divisions[0].lines[0], "1    Dana Demo \\ Blaze - 15,000");
    EXPECT_EQ(german.divisions[1].lines[0], "1    R2 \\ H - 1234,500");  // no thousands separator
}

// Neither 0 nor -1 counts as a division, and an offset alone does not make one, so there is
// nothing to rank into although a rider has a time.
TEST(TimedStandingsTest, AFormatWithoutDivisionsSaysSo) {
    EXPECT_TRUE(BuildTimedStandings(Format({0, -1, 0, 0, 0, 0}, {0.5}), Times({15}), QLocale::c())
                    .noDivisions);
}

// --- on the database ----------------------------------------------------------------------------

constexpr int kProducer = 7;
// The SQL below writes the producer and this association out as literals, so a change here has to
// be made there too.
constexpr const char* kAssociation = "TEST";

// A producer with its own rows, inserted once for the suite. Tests that change a row put it back,
// and tests that add riders use rounds 2 and 4, which the other tests do not read for riders.
class StandingsDbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fx = new coretest::DataModuleFixture("standings");
        DoruMod->CVConnected = true;
        // Rows go in out of order on purpose of the checks: Open before Youth although its EOrder
        // is higher, and round 2 before round 1, so a read without sorting would show. Open's
        // round 3 has no riders, and Youth's format has no division.
        const std::vector<std::string> rows = {
            "insert into wNames (CustID, EMail, RName, City) values (50, 'x@t.test', 'Xan Rider', "
            "'Canyon')",
            "insert into wFormats (ProducerID, Association, EFormat, D1, D2, D3, D1T, D2T) values "
            "(7, 'TEST', 'T2', 1, 1, 0, 0.5, 0)",
            "insert into wFormats (ProducerID, Association, EFormat, D1) values (7, 'TEST', "
            "'NONE', 0)",
            "insert into wClasses (ProducerID, Association, Event, EClass, EOrder, Race) values "
            "(7, 'TEST', 1, 'Open', 2, TRUE)",
            "insert into wClasses (ProducerID, Association, Event, EClass, EOrder, Race) values "
            "(7, 'TEST', 1, 'Youth', 1, TRUE)",
            "insert into wClasses (ProducerID, Association, Event, EClass, EOrder, Race) values "
            "(7, 'TEST', 1, 'Show', 0, FALSE)",
            "insert into wClassesDet (ProducerID, Association, Event, EClass, Round, RName, "
            "EFormat) values (7, 'TEST', 1, 'Open', 2, 'Short Go', 'T2')",
            "insert into wClassesDet (ProducerID, Association, Event, EClass, Round, RName, "
            "EFormat) values (7, 'TEST', 1, 'Open', 1, 'First Go', 'T2')",
            "insert into wClassesDet (ProducerID, Association, Event, EClass, Round, RName, "
            "EFormat) values (7, 'TEST', 1, 'Open', 3, 'Empty', 'T2')",
            "insert into wClassesDet (ProducerID, Association, Event, EClass, Round, RName, "
            "EFormat) values (7, 'TEST', 1, 'Youth', 1, 'Go', 'NONE')",
        };
        for (const auto& sql : rows) fx->Execute(sql);
        // The columns are name, VTIME, PLACE, SEED and RTIME, which is not the order of the insert
        // below. RTIME differs from VTIME, and PLACE from the order of the times, so a list shows
        // which column it sorts by and which it prints. Dee and Eve have no time above zero.
        const char* riders[][5] = {{"Ann", "15.0", "2", "3", "70.5"},
                                   {"Bo", "15.4", "1", "1", "80.25"},
                                   {"Cy", "15.6", "3", "2", "60"},
                                   {"Dee", "0", "4", "4", "90"},
                                   {"Eve", "-1", "5", "5", "10"}};
        // Each rider enters round 1 of both classes, so Youth has timed riders too and only its
        // format keeps it from being ranked.
        for (const auto& r : riders) {
            for (const char* cls : {"'Open', 1", "'Youth', 1"})
                fx->Execute(std::string("insert into wRiders (PRODUCERID, ASSOCIATION, EVENT, "
                                        "ECLASS, ROUND, RNAME, HORSE, VTIME, RTIME, PLACE, SEED) "
                                        "values (7, 'TEST', 1, ") +
                            cls + ", '" + r[0] + "', 'H', " + r[1] + ", " + r[4] + ", " + r[2] +
                            ", " + r[3] + ")");
        }
        // Three race entries for one rider, two of them in the same class, from which the list of
        // who is coming must make one line.
        for (const char* cls : {"Open", "Youth", "Open"})
            fx->Execute(std::string("insert into wJournal (CustID, ProducerID, Association, Event, "
                                    "EClass, RName, Race) "
                                    "values (50, 7, 'TEST', 1, '") +
                        cls + "', 'Xan Rider', TRUE)");
        // An entry that is not a race. It must not add a second name to that list.
        fx->Execute(
            "insert into wJournal (CustID, ProducerID, Association, Event, RName, Race) "
            "values (50, 7, 'TEST', 1, 'Stall', FALSE)");
    }
    static void TearDownTestSuite() {
        delete fx;
        fx = nullptr;
    }
    // The builders take the round from AppObj and not as arguments, so each test starts on round 1
    // of Open whatever the one before had chosen.
    void SetUp() override {
        AppObj->ProducerID = kProducer;
        AppObj->Association = kAssociation;
        AppObj->Event = 1;
        AppObj->EClass = "Open";
        AppObj->ERound = 1;
        fx->dialogs->Clear();
    }

    // Headings and their riders in display order, as one flat list. A message line appears as a
    // single entry.
    static Lines TreeTexts(const QTreeWidget& tree) {
        Lines out;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* top = tree.topLevelItem(i);
            out.push_back(top->text(0).toStdString());
            for (int c = 0; c < top->childCount(); ++c)
                out.push_back(top->child(c)->text(0).toStdString());
        }
        return out;
    }

    static coretest::DataModuleFixture* fx;
};

coretest::DataModuleFixture* StandingsDbTest::fx = nullptr;

TEST_F(StandingsDbTest, ChoosersReadRaceClassesAndRoundsInOrder) {
    // Youth comes first by its EOrder of 1. Show has the lowest EOrder but is no race class, so it
    // is left out rather than listed first.
    EXPECT_EQ(AppObj->RaceClasses(), (Lines{"Youth", "Open"}));
    const auto rounds = AppObj->ClassRounds("Open");
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_EQ(rounds[0].round, 1);
    EXPECT_EQ(rounds[1].name, "Short Go");
    // No class gives no rounds, instead of the rounds of all classes.
    EXPECT_TRUE(AppObj->ClassRounds("").empty());
}

TEST_F(StandingsDbTest, ARiderInSeveralClassesComesOnce) {
    const auto pairs = AppObj->WhosComing();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].name, "Xan Rider");
    EXPECT_EQ(pairs[0].city, "Canyon");
    // The journal rows all belong to event 1, so another event of the same producer has nobody.
    AppObj->Event = 2;
    EXPECT_TRUE(AppObj->WhosComing().empty());
}

// The change count, then the round, its timed entries and its format; while the count stays,
// the count alone.
TEST_F(StandingsDbTest, TimedTreeListsOnlyTimesAboveZeroInFourStatementsThenOne) {
    QTreeWidget tree;
    // Counts the statements sent on this connection, so a builder that started to read more, or to
    // read again without need, would fail here.
    coretest::StatementLog log(DoruMod->Corvella);
    TimedStandings(tree);
    EXPECT_EQ(log.Total(), 4);
    // Written in the default locale, which the builder is expected to use, so the test holds on a
    // machine with a decimal comma.
    const auto time = [](double t) { return QLocale().toString(t, 'f', 3).toStdString(); };
    // Riders are ranked by VTIME but shown with RTIME. Ann's 15.0 with the offset of 0.5 puts the
    // line at 15.5: Bo's 15.4 stays in 1D and Cy's 15.6 goes to 2D, though the times printed are
    // 70.5, 80.25 and 60.
    const Lines built{"1D", "1    Ann \\ H - " + time(70.5), "2    Bo \\ H - " + time(80.25), "2D",
                      "1    Cy \\ H - " + time(60)};
    EXPECT_EQ(TreeTexts(tree), built);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());

    // With nothing changed, the second call asks only for the change count and leaves the tree as
    // it is.
    log.Clear();
    TimedStandings(tree);
    EXPECT_EQ(log.Total(), 1);
    EXPECT_EQ(TreeTexts(tree), built);
    // Another tree is built on its own.
    QTreeWidget other;
    // What was last built is remembered for each tree. Were it kept in one place for all, this
    // empty tree would be taken as up to date and stay empty.
    TimedStandings(other);
    EXPECT_EQ(TreeTexts(other), built);

    // A time entered by another login shows at the next refresh.
    fx->Execute(
        "update wRiders set VTime = 15.55 where Association = 'TEST' and EClass = "
        "'Open' and Round = 1 and RName = 'Bo'");
    TimedStandings(tree);
    // Bo's 15.55 is now past the line at 15.5, so he leads 2D ahead of Cy's 15.6. His printed time
    // stays 80.25, as only VTIME was changed.
    EXPECT_EQ(TreeTexts(tree),
              (Lines{"1D", "1    Ann \\ H - " + time(70.5), "2D", "1    Bo \\ H - " + time(80.25),
                     "2    Cy \\ H - " + time(60)}));
    // Puts Bo's time back, because the other tests read the same rows.
    fx->Execute(
        "update wRiders set VTime = 15.4 where Association = 'TEST' and EClass = 'Open' "
        "and Round = 1 and RName = 'Bo'");
}

TEST_F(StandingsDbTest, GridsListEveryEntryOfTheRound) {
    // The grids are made before their datasets are opened and fill when the builders below open
    // them. The fourth value of a column centres it.
    TDatasetGrid games(nullptr, "GamesStandingsGrid", DoruMod->GamesStandings,
                       {{"PLACE", "PLACE", 50, true}, {"RNAME", "NAME", 130}});
    TDatasetGrid judged(nullptr, "JudgedStandingsGrid", DoruMod->JudgedStandings,
                        {{"RNAME", "NAME", 125}, {"RTIME", "SCORE", 100, true}});
    GamesStandings();
    JudgedStandings();
    // All five riders are listed, also Dee and Eve, whom the timed tree leaves out for having no
    // time.
    ASSERT_EQ(games.model()->rowCount(), 5);
    Lines byPlace, byScore;
    for (int r = 0; r < 5; ++r) {
        byPlace.push_back(games.model()->index(r, 1).data().toString().toStdString());
        byScore.push_back(judged.model()->index(r, 0).data().toString().toStdString());
    }
    // Games go by PLACE ascending, and judged entries by RTIME from the highest down: 90, 80.25,
    // 70.5, 60, 10.
    EXPECT_EQ(byPlace, (Lines{"Bo", "Ann", "Cy", "Dee", "Eve"}));
    EXPECT_EQ(byScore, (Lines{"Dee", "Bo", "Ann", "Cy", "Eve"}));
    EXPECT_EQ(games.model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
    EXPECT_EQ(games.model()->headerData(1, Qt::Horizontal).toString(), "NAME");
    // The fifth value of a column is its number of decimals, so a score of 90 is shown with three
    // of them.
    TDatasetGrid scores(nullptr, "Scores", DoruMod->JudgedStandings,
                        {{"RTIME", "SCORE", 100, true, 3}});
    JudgedStandings();
    EXPECT_EQ(scores.model()->index(0, 0).data().toString(), QLocale().toString(90.0, 'f', 3));

    // A reopen for another round is followed.
    AppObj->ERound = 3;
    GamesStandings();
    EXPECT_EQ(games.model()->rowCount(), 0);
}

// The grids as the screens build them: every column of the real lists with its title, width and
// alignment, and the first row's values under it.
TEST_F(StandingsDbTest, TheScreensColumnListsShowEachColumnUnderItsTitle) {
    struct Expected {
        const char* title;
        int width;
        bool centred;
        const char* firstRow;
    };
    // Pairs a dataset with the builder that opens it, so one loop can test both column lists. The
    // dataset is held by reference and belongs to DoruMod.
    struct Grid {
        const char* name;
        platform::db::Dataset& dataset;
        std::vector<GridColumn> columns;
        std::function<void()> build;
        std::vector<Expected> expected;
    };
    // The score's text depends on the default locale and cannot be a literal in the table. A null
    // firstRow stands for it there.
    const QString score = QLocale().toString(90.0, 'f', 3);
    const std::vector<Grid> grids = {
        {"games",
         DoruMod->GamesStandings,
         StandingsGamesColumns(),
         [] { GamesStandings(); },
         {{"PLACE", 50, true, "1"},
          {"NAME", 130, false, "Bo"},
          {"RANK", 50, true, ""},
          {"SEED", 50, true, "1"},
          {"WINS", 50, true, ""},
          {"LOSSES", 60, true, ""},
          {"TIES", 50, true, ""},
          {"RF", 50, true, ""},
          {"RA", 50, true, ""}}},
        {"judged",
         DoruMod->JudgedStandings,
         StandingsJudgedColumns(),
         [] { JudgedStandings(); },
         {{"NAME", 125, false, "Dee"}, {"SEED", 50, true, "4"}, {"SCORE", 100, true, nullptr}}},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.name);
        TDatasetGrid grid(nullptr, g.name, g.dataset, g.columns);
        g.build();
        // Asserted because the loop below uses the column number as an index into the expected
        // list. The row check after it matters likewise, as the values are read from row 0.
        ASSERT_EQ(grid.model()->columnCount(), static_cast<int>(g.expected.size()));
        ASSERT_GT(grid.model()->rowCount(), 0);
        for (int c = 0; c < grid.model()->columnCount(); ++c) {
            const Expected& e = g.expected[static_cast<size_t>(c)];
            SCOPED_TRACE(e.title);
            EXPECT_EQ(grid.model()->headerData(c, Qt::Horizontal).toString().toStdString(),
                      e.title);
            EXPECT_EQ(grid.columnWidth(c), e.width);
            const QModelIndex cell = grid.model()->index(0, c);
            // Compares two truths, so a column that is centred but should not be fails just as one
            // that should be and is not.
            EXPECT_EQ(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>() == Qt::AlignCenter,
                      e.centred);
            EXPECT_EQ(cell.data().toString(), e.firstRow != nullptr ? QString(e.firstRow) : score);
        }
    }
}

// A round with nothing to rank says so in one line: none of the riders of the round shown before
// stays under the new choice. The grids of the other modes say the same under their titles.
TEST_F(StandingsDbTest, ARoundWithNothingToRankSaysSoInOneLineAndNothingOfTheRoundBefore) {
    QTreeWidget tree;
    // Round 1 is shown first, so there are riders in the tree that a wrong refresh could leave
    // standing.
    TimedStandings(tree);
    ASSERT_FALSE(TreeTexts(tree).empty());
    for (int round : {3, 9}) {  // no timed entries; no round row
        AppObj->ERound = round;
        TimedStandings(tree);
        EXPECT_EQ(TreeTexts(tree), Lines{kNoRoundStandingsText}) << "round " << round;
        // The message is an item of the tree like any rider, so it must not be selectable, or it
        // could be picked as one.
        EXPECT_FALSE(tree.topLevelItem(0)->flags() & Qt::ItemIsSelectable);
    }
    AppObj->ERound = 1;
    TimedStandings(tree);
    // Two division headings and three timed riders make five lines, and the message has gone.
    EXPECT_EQ(TreeTexts(tree).size(), 5u) << "the round's riders again";

    TDatasetGrid games(nullptr, "GamesStandingsGrid", DoruMod->GamesStandings,
                       StandingsGamesColumns());
    SayWhenTheRoundHasNone(games);
    games.resize(300, 200);
    games.show();
    // The note is a child label found by its object name, so renaming it would break this lookup.
    // It exists even while the grid has rows and is only hidden then.
    auto* note = games.findChild<QLabel*>("EmptyNote");
    GamesStandings();
    ASSERT_NE(note, nullptr);
    // isVisibleTo asks whether the note would be seen if the grid were, so the answer does not
    // depend on the window really being on screen.
    EXPECT_FALSE(note->isVisibleTo(&games));
    AppObj->ERound = 3;
    GamesStandings();
    EXPECT_EQ(games.model()->rowCount(), 0);
    EXPECT_TRUE(note->isVisibleTo(&games));
    EXPECT_EQ(note->text(), kNoRoundStandingsText);
    // As plain text, the message is never read as markup.
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    // Returning to a round with riders must hide the note again, or it would lie over the rows.
    AppObj->ERound = 1;
    GamesStandings();
    EXPECT_FALSE(note->isVisibleTo(&games));
}

TEST_F(StandingsDbTest, AFormatWithoutDivisionsShowsTheMessageOnce) {
    QTreeWidget tree;
    TimedStandings(tree);
    // Youth has riders with times, but its format has no division, so the message comes from the
    // format and not from an empty round.
    AppObj->EClass = "Youth";
    TimedStandings(tree);
    // The call is repeated to show that the message replaces what is there and is not added a
    // second time.
    TimedStandings(tree);
    EXPECT_EQ(TreeTexts(tree), Lines{kNoStandingsText});
}

TEST_F(StandingsDbTest, RebuildingTheSameRoundKeepsTheScrollPosition) {
    // Sixty riders with times from 16 to 75 make the tree far taller than its 200 pixels. They
    // stay in round 2 after the test.
    fx->Execute(
        "execute block as declare i integer = 0; begin while (i < 60) do begin "
        "insert into wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, VTIME, "
        "RTIME) "
        "values (7, 'TEST', 1, 'Open', 2, 'N' || :i, 'H', 16 + :i, 1); i = i + 1; end end");
    QTreeWidget tree;
    tree.resize(300, 200);
    // The tree is shown so that it gets a layout and its scroll bar a range. A scroll bar without
    // one would clamp the 20 set below to 0.
    tree.show();
    AppObj->ERound = 2;
    TimedStandings(tree);
    tree.verticalScrollBar()->setValue(20);
    // The same round again has to leave the user's place in the list alone, while a change of
    // round starts at the top.
    TimedStandings(tree);
    EXPECT_EQ(tree.verticalScrollBar()->value(), 20);
    AppObj->ERound = 1;
    TimedStandings(tree);
    EXPECT_EQ(tree.verticalScrollBar()->value(), 0);
}

TEST_F(StandingsDbTest, AGridReadsOnlyTheRowsInView) {
    // The 300 riders go into round 4, which has no row in wClassesDet. The games grid lists them
    // all the same.
    fx->Execute(
        "execute block as declare i integer = 0; begin while (i < 300) do begin "
        "insert into wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, PLACE) "
        "values (7, 'TEST', 1, 'Open', 4, 'G' || :i, :i); i = i + 1; end end");
    TDatasetGrid grid(nullptr, "GamesStandingsGrid", DoruMod->GamesStandings,
                      {{"RNAME", "NAME", 130}});
    grid.resize(300, 300);
    grid.show();
    AppObj->ERound = 4;
    GamesStandings();
    // Cells are read when the grid paints, so the pending events have to run before the highest
    // row read means anything.
    QApplication::processEvents();
    ASSERT_EQ(grid.model()->rowCount(), 300);
    // The model knows all 300 rows, but painting 300 pixels needs only a few. The lower bound
    // proves that something was painted at all, the upper one that rows out of view were not read.
    EXPECT_GE(grid.HighestRowRead(), 5);
    EXPECT_LT(grid.HighestRowRead(), 40);
}

TEST_F(StandingsDbTest, ARefreshNeverNests) {
    int runs = 0;
    // The inner call comes while the outer is still running: it returns false and its function is
    // not run, so runs stays at 1 and does not become 2.
    EXPECT_TRUE(RunStandingsRefresh([&] {
        ++runs;
        EXPECT_FALSE(RunStandingsRefresh([&] { ++runs; }));
    }));
    EXPECT_EQ(runs, 1);
    // Once the outer refresh has returned, the next one is accepted, so the guard is released at
    // the end.
    EXPECT_TRUE(RunStandingsRefresh([&] { ++runs; }));
    EXPECT_EQ(runs, 2);
}

}  // namespace
