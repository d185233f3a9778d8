// The standings datasets read the round's change count first and the rows only when it moved:
// a refresh of an unchanged round reads nothing more, and every change to the round, made on any
// connection, shows at the next refresh.

#include "tests/support/TestDatabase.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/StatementLog.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kRound =
    " where ProducerID = 1 and Association = 'CROWD' and Event = 1 and EClass = 'Open' and "
    "Round = 1";

class StandingsChanges : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<coretest::DataModuleFixture>("standchanges", false);
        DoruMod->CVConnected = true;
        fx->Execute(
            "insert into wClassesDet (ProducerID, Association, Event, EClass, Round, RName, "
            "EFormat) values (1, 'CROWD', 1, 'Open', 1, 'Go', '4D')");
        for (int i = 1; i <= 3; ++i)
            fx->Execute(
                "insert into wRiders (ProducerID, Association, Event, EClass, Round, RName, "
                "Place, Seed, RTime, VTime) values (1, 'CROWD', 1, 'Open', 1, 'Rider " +
                std::to_string(i) + "', " + std::to_string(i) + ", " + std::to_string(i) +
                ", 10 + " + std::to_string(i) + ", 10 + " + std::to_string(i) + ")");
        AppObj->ProducerID = 1;
        AppObj->Association = "CROWD";
        AppObj->Event = 1;
        AppObj->EClass = "Open";
        AppObj->ERound = 1;
        log = std::make_unique<coretest::StatementLog>(DoruMod->Corvella);
    }
    void TearDown() override {
        log.reset();
        fx.reset();
    }

    // The games dataset's names, top to bottom.
    static std::vector<std::string> GamesNames() {
        std::vector<std::string> names;
        platform::db::Dataset& d = DoruMod->GamesStandings;
        for (d.First(); !d.Eof(); d.Next()) names.push_back(d.FieldByName("RNAME").AsString());
        return names;
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
    std::unique_ptr<coretest::StatementLog> log;
};

TEST_F(StandingsChanges, AnUnchangedRoundReadsOnlyItsChangeCount) {
    AppObj->RefreshGamesStandings();
    AppObj->RefreshJudgedStandings();
    EXPECT_EQ(log->Count("from wRiders"), 2);
    log->Clear();
    AppObj->RefreshGamesStandings();
    AppObj->RefreshJudgedStandings();
    EXPECT_EQ(log->Count("from wRiders"), 0);
    EXPECT_EQ(log->Count("from wRoundChanges"), 2);
    EXPECT_EQ(log->Total(), 2);
    EXPECT_EQ(DoruMod->GamesStandings.RecordCount(), 3);
    EXPECT_EQ(DoruMod->JudgedStandings.RecordCount(), 3);

    // Another round of the same event is read, not taken for this one.
    fx->Execute(
        "insert into wRiders (ProducerID, Association, Event, EClass, Round, RName, Place) "
        "values (1, 'CROWD', 1, 'Open', 2, 'Second round', 1)");
    AppObj->ERound = 2;
    AppObj->RefreshGamesStandings();
    EXPECT_EQ(GamesNames(), std::vector<std::string>{"Second round"});
    // A closed dataset is read again whatever the count.
    AppObj->ERound = 1;
    AppObj->RefreshGamesStandings();
    DoruMod->GamesStandings.Close();
    log->Clear();
    AppObj->RefreshGamesStandings();
    EXPECT_EQ(log->Count("from wRiders"), 1);
}

TEST_F(StandingsChanges, EveryChangeToTheRoundOnAnyConnectionShowsAtTheNextRefresh) {
    // Results arrive on connections other than the viewer's: one held open, as a producer's
    // computer keeps it, and one made for each change. The client's login only reads riders.
    platform::db::Connection producer(testsupport::OwnerParams(fx->db));
    producer.Open();
    const auto onTheProducersConnection = [&](const std::string& sql) {
        producer.ExecuteImmediate(sql);
    };
    const auto onANewConnection = [&](const std::string& sql) { fx->Execute(sql); };
    struct Case {
        const char* change;
        std::function<void(const std::string&)> run;
        std::string sql;
        std::vector<std::string> names;  // the games standings afterwards, by place
    };
    const std::vector<Case> cases = {
        {"a result entered",
         onTheProducersConnection,
         std::string("update wRiders set Place = 0") + kRound + " and RName = 'Rider 3'",
         {"Rider 3", "Rider 1", "Rider 2"}},
        {"a rider added",
         onANewConnection,
         "insert into wRiders (ProducerID, Association, Event, EClass, Round, RName, Place) "
         "values (1, 'CROWD', 1, 'Open', 1, 'Rider 4', 9)",
         {"Rider 3", "Rider 1", "Rider 2", "Rider 4"}},
        {"a rider removed",
         onTheProducersConnection,
         std::string("delete from wRiders") + kRound + " and RName = 'Rider 1'",
         {"Rider 3", "Rider 2", "Rider 4"}},
        {"a rider moved to another round",
         onANewConnection,
         std::string("update wRiders set Round = 2") + kRound + " and RName = 'Rider 2'",
         {"Rider 3", "Rider 4"}},
        {"a rider moved into the round",
         onTheProducersConnection,
         "update wRiders set Round = 1 where Association = 'CROWD' and Round = 2",
         {"Rider 3", "Rider 2", "Rider 4"}},
        {"two results in one transaction",
         onTheProducersConnection,
         std::string("execute block as begin update wRiders set Place = 5") + kRound +
             " and RName = 'Rider 3'; update wRiders set Place = 1" + kRound +
             " and RName = 'Rider 4'; end",
         {"Rider 4", "Rider 2", "Rider 3"}},
    };
    AppObj->RefreshGamesStandings();
    for (const Case& c : cases) {
        c.run(c.sql);
        AppObj->RefreshGamesStandings();
        EXPECT_EQ(GamesNames(), c.names) << c.change;
        // The change is counted once: the next refresh reads no rows.
        log->Clear();
        AppObj->RefreshGamesStandings();
        EXPECT_EQ(log->Count("from wRiders"), 0) << c.change;
    }
}

TEST_F(StandingsChanges, TheRoundRowAndItsFormatCountAsChangesOfTheRound) {
    const auto count = [] { return AppObj->RoundChanges(); };
    int64_t before = count();
    fx->Execute(std::string("update wClassesDet set TPos = 2") + kRound);
    EXPECT_GT(count(), before);
    before = count();
    fx->Execute(
        "insert into wFormats (ProducerID, Association, EFormat, D1, D1T) values (1, 'CROWD', "
        "'4D', 1, 0.5)");
    EXPECT_GT(count(), before);
    before = count();
    fx->Execute("update wFormats set D1T = 1.0 where Association = 'CROWD'");
    EXPECT_GT(count(), before);
    // A format of another association leaves the round alone.
    before = count();
    fx->Execute(
        "insert into wFormats (ProducerID, Association, EFormat, D1, D1T) values (1, 'OTHER', "
        "'4D', 1, 0.5)");
    EXPECT_EQ(count(), before);
}

// A change of the round undone in its own transaction (a statement that fails after changing it, a
// savepoint rolled back, a PSQL WHEN block that handles its error), or committed with COMMIT
// RETAIN as results-entry tools do, never keeps the round's next change from being counted.
TEST_F(StandingsChanges, NoUndoneChangeOrRetainedCommitHidesTheNextChangeOfTheRound) {
    platform::db::Connection producer(testsupport::OwnerParams(fx->db));
    producer.Open();
    const auto place = [](const char* rider, int value) {
        return "update wRiders set Place = " + std::to_string(value) + kRound + " and RName = '" +
               rider + "'";
    };
    const std::string undoneInABlock =
        "execute block as declare i integer; begin " + place("Rider 1", 99) + "; i = 1 / 0; end";
    const std::string handledInABlock = "execute block as declare i integer; begin begin " +
                                        place("Rider 1", 99) +
                                        "; i = 1 / 0; when any do i = 0; end end";
    struct Step {
        std::string sql;
        bool fails = false;
        // Read by the viewer after this step (a commit): the games standings by place.
        std::vector<std::string> shown = {};
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;  // on the producer's connection, in one transaction
    };
    const std::vector<Case> cases = {
        {"a statement that fails after changing the round",
         {{undoneInABlock, true},
          {place("Rider 3", -1)},
          {"COMMIT", false, {"Rider 3", "Rider 1", "Rider 2"}}}},
        {"a savepoint rolled back",
         {{"SAVEPOINT UNDONE"},
          {place("Rider 1", 99)},
          {"ROLLBACK TO SAVEPOINT UNDONE"},
          {place("Rider 2", -2)},
          {"COMMIT", false, {"Rider 2", "Rider 3", "Rider 1"}}}},
        {"a WHEN block that handles its error",
         {{handledInABlock},
          {place("Rider 1", -3)},
          {"COMMIT", false, {"Rider 1", "Rider 2", "Rider 3"}}}},
        {"COMMIT RETAIN between two results",
         {{place("Rider 3", -4)},
          {"COMMIT RETAIN", false, {"Rider 3", "Rider 1", "Rider 2"}},
          {place("Rider 2", -5)},
          {"COMMIT RETAIN", false, {"Rider 2", "Rider 3", "Rider 1"}},
          {"COMMIT"}}},
    };
    AppObj->RefreshGamesStandings();
    ASSERT_EQ(GamesNames(), (std::vector<std::string>{"Rider 1", "Rider 2", "Rider 3"}));
    for (const Case& c : cases) {
        producer.StartTransaction();
        for (const Step& step : c.steps) {
            if (step.sql == "COMMIT") {
                producer.Commit();
            } else if (step.fails) {
                EXPECT_ANY_THROW(producer.ExecuteImmediate(step.sql)) << c.what;
            } else {
                producer.ExecuteImmediate(step.sql);
            }
            if (step.shown.empty()) continue;
            AppObj->RefreshGamesStandings();
            EXPECT_EQ(GamesNames(), step.shown) << c.what << ", after " << step.sql;
        }
        ASSERT_FALSE(producer.InTransaction()) << c.what;
    }
}

// No transaction is limited in the rounds it changes: a season's 5 000 rounds made in one
// statement, a division format 5 000 rounds use, and the season deleted in one statement.
TEST_F(StandingsChanges, OneTransactionChangesThousandsOfRounds) {
    const auto seasonRoundChanges = [&](int round) {
        return fx->CountRows(
            "select TxID from wRoundChanges where ProducerID = 1 and Association = 'CROWD' and "
            "Event = 2 and EClass = 'Season' and Round = " +
            std::to_string(round));
    };
    EXPECT_NO_THROW(fx->Execute(
        "execute block as declare r integer = 1; begin while (r <= 5000) do begin insert into "
        "wClassesDet (ProducerID, Association, Event, EClass, Round, RName, EFormat) values (1, "
        "'CROWD', 2, 'Season', :r, 'Go', '4D'); r = r + 1; end end"));
    EXPECT_EQ(seasonRoundChanges(5000), 1);

    const int64_t before = AppObj->RoundChanges();
    EXPECT_NO_THROW(fx->Execute(
        "insert into wFormats (ProducerID, Association, EFormat, D1, D1T) values (1, 'CROWD', "
        "'4D', 1, 0.5)"));
    EXPECT_GT(AppObj->RoundChanges(), before);  // the viewer's round uses the format too
    EXPECT_EQ(seasonRoundChanges(4999), 2);

    EXPECT_NO_THROW(fx->Execute("delete from wClassesDet where EClass = 'Season'"));
    EXPECT_EQ(seasonRoundChanges(1), 3);
    EXPECT_EQ(fx->CountRows("select Round from wClassesDet where EClass = 'Season'"), 0);
}

}  // namespace
