// The account's family members, animals, teams and rosters on a real service database: deletes
// reach only the signed-in account's rows, new rows carry the account (and the team), and the
// team editor's sport and class choices.

#include "tests/support/client/CoreFixture.h"

#include "client/core/RecordColumns.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Exercises the calls that edit an account's own records against a real database prepared for each
// test. A test signs in with SignInAs, acts through AppObj or the data module's datasets, and then
// counts rows through the fixture, which also sees other accounts' rows. The steps of a test share
// AppObj and DoruMod, so the current account and TeamID carry over and must be set before the call
// that uses them. A last test compares the screens' text widths with the database's own column
// definitions.
constexpr int kDemo = 1;   // demo@: family members and animals
constexpr int kCoach = 4;  // coach@: team 1 with two players

class RecordServices : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<coretest::DataModuleFixture>("records");
        DoruMod->CVConnected = true;
    }
    void TearDown() override { fx.reset(); }

    int Count(const std::string& sql) const { return fx->CountRows(sql); }

    std::unique_ptr<coretest::DataModuleFixture> fx;
};

TEST_F(RecordServices, FamilyAndAnimalDeletesNeedAPostedRowOfTheSignedInAccount) {
    fx->Execute("insert into wChildren (REC, CUSTID, RNAME) values (500, 2, 'Other Child')");
    fx->Execute(
        "insert into wHorses (REC, CUSTID, HORSE, HORDER) values (500, 2, 'Other Horse', 1)");
    fx->Execute("insert into wChildren (REC, CUSTID, RNAME) values (501, 1, 'Own Child')");
    fx->Execute("insert into wHorses (REC, CUSTID, HORSE, HORDER) values (501, 1, 'Own Horse', 9)");
    coretest::SignInAs(kDemo);

    // removed is both the value the delete must return and the number of rows the table must lose.
    struct Case {
        const char* name;
        std::function<int(int)> remove;
        const char* table;
        int rec;
        int removed;
    };
    // Order matters: -501 is tried while row 501 still exists, so a delete that dropped the sign
    // would be noticed.
    const Case cases[] = {
        {"child never posted", [](int r) { return AppObj->DeleteChild(r); }, "wChildren", 0, 0},
        {"child negative", [](int r) { return AppObj->DeleteChild(r); }, "wChildren", -501, 0},
        {"another account's child", [](int r) { return AppObj->DeleteChild(r); }, "wChildren", 500,
         0},
        {"own child", [](int r) { return AppObj->DeleteChild(r); }, "wChildren", 501, 1},
        {"animal never posted", [](int r) { return AppObj->DeleteAnimal(r); }, "wHorses", 0, 0},
        {"another account's animal", [](int r) { return AppObj->DeleteAnimal(r); }, "wHorses", 500,
         0},
        {"own animal", [](int r) { return AppObj->DeleteAnimal(r); }, "wHorses", 501, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string total = std::string("select * from ") + c.table;
        // Counted afresh for each case, since the cases share one database and earlier ones may
        // already have removed rows.
        const int before = Count(total);
        EXPECT_EQ(c.remove(c.rec), c.removed);
        EXPECT_EQ(Count(total), before - c.removed);
    }
    // The totals would not show a wrong row going; these two confirm that account 2's rows
    // themselves are still there.
    EXPECT_EQ(Count("select * from wChildren where REC = 500"), 1);
    EXPECT_EQ(Count("select * from wHorses where REC = 500"), 1);
}

TEST_F(RecordServices, ATeamDeleteRemovesOnlyTheAccountsTeamAndItsRosterWithIt) {
    // DeleteTeam takes no argument: it works on this team number and the signed-in account, so the
    // same number gives 0 for one account and 1 for the other.
    AppObj->TeamID = 1;
    coretest::SignInAs(kDemo);  // same team number, another account
    EXPECT_EQ(AppObj->DeleteTeam(), 0);
    EXPECT_EQ(Count("select * from wTeams where TEAMID = 1"), 1);
    EXPECT_EQ(Count("select * from wRosters where TEAMID = 1"), 2);

    coretest::SignInAs(kCoach);
    // The result counts the team alone, not the two roster rows that go with it.
    EXPECT_EQ(AppObj->DeleteTeam(), 1);
    EXPECT_EQ(Count("select * from wTeams where TEAMID = 1"), 0);
    EXPECT_EQ(Count("select * from wRosters where TEAMID = 1"), 0) << "no player left behind";
}

TEST_F(RecordServices, NewTeamsAndRosterRowsCarryTheAccountAndTheTeam) {
    coretest::SignInAs(kDemo);
    AppObj->RefreshTeams();
    auto& teams = DoruMod->wTeams;
    teams.Append();
    teams.FieldByName("TNAME").SetString("Amarillo Aces");
    teams.FieldByName("TSPORT").SetString("Baseball");
    teams.Post();
    // The test does not set TEAMID; it is read back from the posted row, and exceeds 1 because
    // team 1 already exists.
    const int teamId = teams.FieldByName("TEAMID").AsInteger();
    ASSERT_GT(teamId, 1);
    EXPECT_EQ(Count("select * from wTeams where CUSTID = 1 and TSPORT = 'Baseball' and TEAMID = " +
                    std::to_string(teamId)),
              1);

    AppObj->TeamID = teamId;
    AppObj->RefreshRoster();
    auto& roster = DoruMod->wRosters;
    // Added in reverse order, so that finding Abe first after the refresh shows sorting by name
    // and not the order of entry.
    for (const char* player : {"Zed", "Abe"}) {
        roster.Append();
        roster.FieldByName("PLAYER").SetString(player);
        roster.Post();
    }
    EXPECT_EQ(
        Count("select * from wRosters where CUSTID = 1 and TEAMID = " + std::to_string(teamId)), 2);
    AppObj->RefreshRoster();
    ASSERT_EQ(roster.RecordCount(), 2);
    EXPECT_EQ(roster.FieldByName("PLAYER").AsString(), "Abe");
}

// The grid's delete is keyed by the account as well as REC: a row that no longer belongs to the
// account is not deleted, and the failure is reported.
TEST_F(RecordServices, ARosterDeleteIsKeyedByRecAndTheAccount) {
    coretest::SignInAs(kCoach);
    AppObj->TeamID = 1;
    AppObj->RefreshRoster();
    auto& roster = DoruMod->wRosters;
    ASSERT_EQ(roster.RecordCount(), 2);
    const int rec = roster.FieldByName("REC").AsInteger();
    // Moves the row to account 2 behind the open dataset, which still holds it as its current
    // record.
    fx->Execute("update wRosters set CUSTID = 2 where REC = " + std::to_string(rec));
    EXPECT_THROW(roster.Delete(), platform::db::DbError);
    EXPECT_EQ(Count("select * from wRosters where REC = " + std::to_string(rec)), 1);

    AppObj->RefreshRoster();
    ASSERT_EQ(roster.RecordCount(), 1);
    roster.Delete();
    // The row left is the one given to account 2, whose TEAMID is still 1.
    EXPECT_EQ(Count("select * from wRosters where TEAMID = 1"), 1);
}

TEST_F(RecordServices, TheSportsAndTheClassesOfOneSportAreListedInOrder) {
    EXPECT_EQ(AppObj->SportNames(),
              (std::vector<std::string>{"Barrel Racing", "Baseball", "Dressage", "Home Video",
                                        "Soccer", "Team Roping"}));
    EXPECT_EQ(AppObj->SportClasses("Soccer"), (std::vector<std::string>{"U10", "U12", "U14"}));
    EXPECT_TRUE(AppObj->SportClasses("Home Video").empty());
    EXPECT_TRUE(AppObj->SportClasses("").empty());
}

}  // namespace

namespace {

// The screens limit their texts to these widths; the database must hold at least as much, or a
// text the screen lets through would be refused by the server.
TEST_F(RecordServices, TheScreensTextLimitsMatchTheColumnWidths) {
    namespace rc = record_columns;
    struct Case {
        const char* table;
        const char* column;
        int width;
    };
    // Names are in capitals because Firebird stores unquoted names that way in its system tables,
    // and the comparison is case-sensitive.
    const Case cases[] = {
        {"WCHILDREN", "RNAME", rc::kRName},       {"WCHILDREN", "CLUBNAME", rc::kClubName},
        {"WCHILDREN", "TEAMNAME", rc::kTeamName}, {"WHORSES", "HORSE", rc::kHorse},
        {"WTEAMS", "TNAME", rc::kTName},          {"WTEAMS", "NICKNAME", rc::kNickName},
        {"WTEAMS", "MANAGER", rc::kManager},      {"WTEAMS", "COACH", rc::kCoach},
        {"WTEAMS", "EMAIL", rc::kTeamEmail},      {"WTEAMS", "TMOM", rc::kTMom},
        {"WTEAMS", "MEMAIL", rc::kMEmail},        {"WTEAMS", "TCITY", rc::kTCity},
        {"WTEAMS", "TSTATE", rc::kTState},        {"WTEAMS", "TCLASS", rc::kTClass},
        {"WTEAMS", "TSPORT", rc::kTSport},        {"WROSTERS", "PLAYER", rc::kPlayer},
        {"WROSTERS", "RANK", rc::kRank},          {"WROSTERS", "POS", rc::kPos},
        {"WROSTERS", "EMAIL", rc::kPlayerEmail},  {"WROSTERS", "TCLASS", rc::kRosterClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        platform::db::Dataset q(DoruMod->Corvella);
        // RDB$RELATION_FIELDS names the field definition behind a column, and RDB$FIELDS holds its
        // length, which is taken in characters, not bytes.
        q.SetSQL(
            "select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f on "
            "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = :T and "
            "r.RDB$FIELD_NAME = :C");
        q.ParamByName("T").SetString(c.table);
        q.ParamByName("C").SetString(c.column);
        q.Open();
        // A misspelt table or column finds no row; stopping here avoids reading a field that is
        // not there.
        ASSERT_EQ(q.RecordCount(), 1);
        // The widths must be equal, so widening a column without its constant fails as well.
        EXPECT_EQ(q.FieldAt(0).AsInteger(), c.width);
    }
}

}  // namespace
