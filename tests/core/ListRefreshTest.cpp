// The account's record lists: only the signed-in account's rows, in each list's order, standing
// on the first row; and the one list that waits for a connection.

#include "tests/support/client/CoreFixture.h"

#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::db::Dataset;

namespace {

// Each test gets its own data module and database, unlike a suite that shares one, so the tests
// can insert rows freely and need not remove them. Account 1 is signed in at the start.
class ListRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<coretest::DataModuleFixture>("lists");
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
    }
    void TearDown() override { fx.reset(); }

    // Collects one column over the whole list and then returns to the row it started from, so
    // reading does not disturb the position. A negative row number means there is no row to go
    // back to.
    static std::vector<std::string> Column(Dataset& ds, const std::string& name) {
        std::vector<std::string> values;
        const int at = ds.RecNo();
        for (ds.First(); !ds.Eof(); ds.Next()) values.push_back(ds.FieldByName(name).AsString());
        if (at >= 0) ds.MoveTo(at);
        return values;
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
};

TEST_F(ListRefresh, EachListHoldsTheAccountsRowsInItsOrderAndStandsOnTheFirst) {
    // Rows of account 1 are paired with rows of account 2 whose values would sort first, such as
    // Aaron before Ava. A missing account filter would therefore show at the top of the list.
    fx->Execute("insert into wChildren (CUSTID, RNAME) values (1, 'Ava Demo')");
    fx->Execute("insert into wChildren (CUSTID, RNAME) values (2, 'Aaron Other')");
    // Zephyr is last by name but gets HORDER 0 and is expected first, which shows that the list
    // follows HORDER and not the name.
    fx->Execute("insert into wHorses (CUSTID, HORSE, HORDER) values (1, 'Zephyr', 0)");
    fx->Execute("insert into wHorses (CUSTID, HORSE, HORDER) values (2, 'Other', -1)");
    fx->Execute("insert into wMembers (CUSTID, ASSOCIATION) values (1, 'HDS')");
    fx->Execute("insert into wMembers (CUSTID, ASSOCIATION) values (2, 'AAA')");
    fx->Execute("insert into wTeams (TEAMID, CUSTID, TNAME) values (20, 1, 'Zebras')");
    fx->Execute("insert into wTeams (TEAMID, CUSTID, TNAME) values (21, 1, 'Antelopes')");
    // The roster depends on both keys: Aaron belongs to team 21 and Aardvark to account 2, so
    // neither may appear for account 1 and team 20.
    fx->Execute("insert into wRosters (CUSTID, TEAMID, PLAYER) values (1, 20, 'Zoe')");
    fx->Execute("insert into wRosters (CUSTID, TEAMID, PLAYER) values (1, 20, 'Abe')");
    fx->Execute("insert into wRosters (CUSTID, TEAMID, PLAYER) values (1, 21, 'Aaron')");
    fx->Execute("insert into wRosters (CUSTID, TEAMID, PLAYER) values (2, 20, 'Aardvark')");
    // Five days ahead, so it must come before the demo event in a list that runs from the latest
    // date down.
    fx->Execute(
        "insert into wEvents (ProducerID, Association, Event, EName, BDate) values "
        "(5, 'ME', 2, 'Newest own', CURRENT_DATE + 5)");
    // RefreshRoster takes no argument and reads the team from here, so it has to be set before the
    // cases run.
    AppObj->TeamID = 20;

    struct Case {
        const char* name;
        std::function<void()> refresh;
        Dataset& dataset;
        const char* column;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"associations",
         [] { AppObj->RefreshAssocs(); },
         DoruMod->wAssociations,
         "Association",
         {"HDS", "PYSL", "TBRA"}},
        {"children",
         [] { AppObj->RefreshChildren(); },
         DoruMod->wChildren,
         "RName",
         {"Ava Demo", "Casey Demo", "Robin Demo"}},
        {"animals",
         [] { AppObj->RefreshAnimals(); },
         DoruMod->wAnimals,
         "Horse",
         {"Zephyr", "Dusty", "Blaze", "Pepper"}},
        {"members",
         [] { AppObj->RefreshMembers(); },
         DoruMod->wMembers,
         "Association",
         {"HDS", "TBRA"}},
        {"teams",
         [] { AppObj->RefreshTeams(); },
         DoruMod->wTeams,
         "TName",
         {"Antelopes", "Zebras"}},
        {"roster", [] { AppObj->RefreshRoster(); }, DoruMod->wRosters, "Player", {"Abe", "Zoe"}},
        {"own events",
         [] { AppObj->RefreshMyEvents(); },
         DoruMod->wMyEvents,
         "EName",
         {"Newest own", "Dana's Practice Runs", "Dana Demo"}},  // no date: last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing first makes the Active check below meaningful: the dataset can be open again
        // only through the refresh.
        c.dataset.Close();
        c.refresh();
        ASSERT_TRUE(c.dataset.Active());
        EXPECT_EQ(c.dataset.RecNo(), 0);
        EXPECT_EQ(Column(c.dataset, c.column), c.expected);
    }
}

TEST_F(ListRefresh, TheOwnEventsCarryTheirKeysAndTheProducersAccount) {
    AppObj->RefreshMyEvents();
    Dataset& list = DoruMod->wMyEvents;
    // The two rows are the dated event and the undated one. The dated one comes first, so the
    // fields below are read from event 1.
    ASSERT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.FieldByName("ProducerID").AsInteger(), 5);
    EXPECT_EQ(list.FieldByName("Association").AsString(), "ME");
    EXPECT_EQ(list.FieldByName("Event").AsInteger(), 1);
    EXPECT_EQ(list.FieldByName("EName").AsString(), "Dana's Practice Runs");
    // The list carries the account next to the producer number; here they differ, account 1 and
    // producer 5.
    EXPECT_EQ(list.FieldByName("CustID").AsInteger(), 1);
}

// The data module is new, so wMembers has not been opened yet and must stay closed. The other two
// lists open despite the missing connection.
TEST_F(ListRefresh, OnlyTheMembershipsWaitForAConnection) {
    DoruMod->CVConnected = false;
    AppObj->RefreshMembers();
    EXPECT_FALSE(DoruMod->wMembers.Active());
    AppObj->RefreshChildren();
    EXPECT_TRUE(DoruMod->wChildren.Active());
    AppObj->RefreshAssocs();
    EXPECT_TRUE(DoruMod->wAssociations.Active());
}

TEST_F(ListRefresh, ARefreshReplacesThePreviousAccountsRows) {
    AppObj->RefreshAnimals();
    EXPECT_EQ(DoruMod->wAnimals.RecordCount(), 3);
    // Moves away from the first row, so that the row number checked at the end comes from a
    // refresh and not from a cursor that never moved.
    DoruMod->wAnimals.Last();
    coretest::SignInAs(4);
    AppObj->RefreshAnimals();
    // Account 4 has no animals: the list must become empty, with none of the three earlier rows
    // left in it.
    EXPECT_EQ(DoruMod->wAnimals.RecordCount(), 0);
    coretest::SignInAs(1);
    AppObj->RefreshAnimals();
    EXPECT_EQ(DoruMod->wAnimals.RecNo(), 0);
}

}  // namespace
