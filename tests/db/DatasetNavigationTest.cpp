/*
 * Exercises Dataset and Query against a real database: moving the cursor, scroll events, locating
 * rows, field lookup and conversion, misuse errors and reuse with new SQL. The fixture gives a
 * test its own connection and two small filled tables, so row numbers and names can be compared
 * exactly. The usual path is SetSQL, parameters, Open, reading fields at the cursor, then Close
 * before the SQL changes. Row numbers start at 0, and -1 means there is no row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/Dataset.h"
#include "tests/db/DbTestSupport.h"

namespace {

using namespace platform::db;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DatasetNavigationTest : public ::testing::Test {
protected:
    // Runs before each test, so a test may change its tables freely. Nothing drops them here; they
    // go with the process's database.
    void SetUp() override {
        connection = dbtest::Connect();
        // The prefix is upper case because the server folds unquoted names to upper case, and a
        // later test compares Relation() with this string.
        people = dbtest::UniqueName("PEOPLE");
        teams = dbtest::UniqueName("TEAMS");
        connection->ExecuteImmediate("CREATE TABLE " + people +
                                     " (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), TEAM INTEGER)");
        connection->ExecuteImmediate("CREATE TABLE " + teams +
                                     " (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))");
        connection->ExecuteImmediate("INSERT INTO " + people + " VALUES (1, 'Ann', 10)");
        connection->ExecuteImmediate("INSERT INTO " + people + " VALUES (2, 'Bob', 20)");
        connection->ExecuteImmediate("INSERT INTO " + people + " VALUES (3, 'Cid', 10)");
        connection->ExecuteImmediate("INSERT INTO " + teams + " VALUES (10, 'Reds')");
        connection->ExecuteImmediate("INSERT INTO " + teams + " VALUES (20, 'Blues')");
    }

    // Turns a DbError into its text so that one expectation checks both the throw and the message.
    // An action that does not throw yields "no error", which fails the comparison; other exception
    // types pass through and fail the test.
    std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const DbError& e) {
            return e.what();
        }
        return "no error";
    }

    std::unique_ptr<Connection> connection;
    std::string people;
    std::string teams;
};

TEST_F(DatasetNavigationTest, OpenRunsAfterScrollOnTheFirstRowAndLoopVisitsEveryRow) {
    Dataset ds(*connection, "wPeople");
    std::vector<std::string> scrolledTo;
    std::vector<std::string> leaving;
    // The handlers are set before Open so that the scroll made by Open itself is recorded. An
    // empty string in the list would mean BeforeScroll ran with no row to leave; the expected list
    // has none.
    ds.BeforeScroll = [&](Dataset& d) {
        leaving.push_back(d.IsEmpty() ? "" : d.FieldByName("NAME").AsString());
    };
    ds.AfterScroll = [&](Dataset& d) { scrolledTo.push_back(d.FieldByName("NAME").AsString()); };
    ds.SetSQL("SELECT * FROM " + people + " ORDER BY ID");
    ds.Open();
    EXPECT_THAT(scrolledTo, ElementsAre("Ann"))
        << "a non-empty result scrolls to its first row at once";
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_TRUE(ds.Bof());

    std::vector<int> ids;
    // First() finds the cursor on row 0 already and fires no event, so "Ann" is not recorded
    // twice.
    for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.FieldByName("id").AsInteger());
    EXPECT_THAT(ids, ElementsAre(1, 2, 3));
    EXPECT_THAT(scrolledTo, ElementsAre("Ann", "Bob", "Cid"));
    // The last Next() only sets Eof; the cursor stays on row 2, which is why the following Prior()
    // lands on Bob and not on Cid.
    EXPECT_EQ(ds.RecNo(), 2);

    ds.Prior();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Bob");
    ds.Prior();
    // Already on row 0, this call sets Bof without moving or firing events.
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Cid");
    ds.MoveTo(1);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Bob");
    EXPECT_THAT(scrolledTo, ElementsAre("Ann", "Bob", "Cid", "Bob", "Ann", "Cid", "Bob"));
    // One entry fewer than scrolledTo: Open arrives at Ann without leaving a row.
    EXPECT_THAT(leaving, ElementsAre("Ann", "Bob", "Cid", "Bob", "Ann", "Cid"))
        << "BeforeScroll sees the row it leaves";
}

TEST_F(DatasetNavigationTest, EmptyResultIsOpenWithoutRowsAndReadsNulls) {
    Dataset ds(*connection);
    int scrolls = 0;
    ds.AfterScroll = [&](Dataset&) { ++scrolls; };
    ds.SetSQL("SELECT * FROM " + people + " WHERE ID < 0");
    ds.Open();
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_EQ(scrolls, 0);
    // With no current row the columns are still known: a lookup succeeds, the field is null, and a
    // null reads as 0 through AsInteger.
    EXPECT_TRUE(ds.FieldByName("NAME").IsNull());
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 0);
}

TEST_F(DatasetNavigationTest, LocateMovesToTheFirstMatch) {
    Dataset ds(*connection);
    ds.SetSQL("SELECT * FROM " + people + " ORDER BY ID");
    ds.Open();
    int scrolls = 0;
    ds.AfterScroll = [&](Dataset&) { ++scrolls; };
    // Ann on row 0 is the first row with TEAM 10, so the cursor need not move.
    EXPECT_TRUE(ds.Locate({"TEAM"}, {int32_t{10}}));
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(scrolls, 0) << "already there";
    // Both keys must match, and the text "10" is compared with an integer column by value. Ann
    // shares the team but not the name, so the search goes on to row 2.
    EXPECT_TRUE(ds.Locate({"team", "name"}, {std::string("10"), std::string("Cid")}));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(ds.Locate({"NAME"}, {std::string("cid")})) << "case-sensitive";
    // A key that cannot be converted to the column's type counts as no match, whereas an unknown
    // column name is an error.
    EXPECT_FALSE(ds.Locate({"TEAM"}, {std::string("not a number")}));
    // Failed searches leave the cursor where the last successful one put it.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_THAT(ErrorOf([&] { ds.Locate({"NOPE"}, {int32_t{1}}); }), "Field 'NOPE' not found");
}

TEST_F(DatasetNavigationTest, FieldNamesAreCaseInsensitiveAndTheFirstColumnOfANameWins) {
    Dataset ds(*connection);
    // The columns come out as ID, NAME, TEAM, ID, NAME. Lookup by name finds indexes 0 and 1; the
    // team's name can be reached only by index 4.
    ds.SetSQL("SELECT p.*, t.* FROM " + people + " p JOIN " + teams +
              " t ON t.ID = p.TEAM WHERE p.ID = 2");
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 5);
    EXPECT_EQ(ds.FieldByName("id").AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "Bob");
    EXPECT_EQ(ds.FieldAt(4).AsString(), "Blues");
    EXPECT_EQ(ds.FieldByName("NAME").Relation(), people);
    EXPECT_TRUE(ds.HasField("team"));
    EXPECT_FALSE(ds.HasField("COLOUR"));
    EXPECT_EQ(ErrorOf([&] { ds.FieldByName("Colour"); }), "Field 'Colour' not found");
}

TEST_F(DatasetNavigationTest, FieldAccessorsConvertBetweenTypes) {
    Dataset ds(*connection);
    ds.SetSQL(
        "SELECT ID, CAST(ID * 10 AS VARCHAR(10)) AS TXT, CAST('x' AS VARCHAR(5)) AS BAD FROM " +
        people + " WHERE ID = 3");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("ID").AsString(), "3");
    EXPECT_EQ(ds.FieldByName("ID").AsCurrency(), Currency::FromInteger(3));
    EXPECT_TRUE(ds.FieldByName("ID").AsBoolean());
    EXPECT_EQ(ds.FieldByName("ID").AsFloat(), 3.0);
    EXPECT_EQ(ds.FieldByName("TXT").AsInteger(), 30);
    EXPECT_EQ(ds.FieldByName("TXT").AsCurrency(), Currency::FromInteger(30));
    // Conversion happens on reading, so Open succeeds with 'x' in the row and only this accessor
    // fails, naming the field.
    EXPECT_THAT(ErrorOf([&] { ds.FieldByName("BAD").AsInteger(); }), HasSubstr("Field 'BAD'"));
}

TEST_F(DatasetNavigationTest, MisuseIsReportedClearly) {
    Dataset ds(*connection, "wPeople");
    ds.SetSQL("SELECT * FROM " + people);
    EXPECT_EQ(ErrorOf([&] { ds.FieldByName("ID"); }), "Dataset 'wPeople' is closed");
    ds.Open();
    EXPECT_THAT(ErrorOf([&] { ds.SetSQL("SELECT 1 FROM RDB$DATABASE"); }), HasSubstr("is open"));
    EXPECT_THAT(ErrorOf([&] { ds.Post(); }), HasSubstr("is not in edit or insert mode"));
    EXPECT_THAT(ErrorOf([&] { ds.FieldByName("NAME").SetString("x"); }),
                HasSubstr("is not in edit or insert mode"));
    // Edit() is allowed without an update table; the lack of one is reported only when Post() has
    // to write.
    ds.Edit();
    EXPECT_THAT(ErrorOf([&] { ds.Post(); }), HasSubstr("has no update table"));
    ds.Cancel();
    ds.Close();
    EXPECT_FALSE(ds.Active());

    Query insert(*connection);
    insert.SetSQL("INSERT INTO " + people + " (ID) VALUES (99)");
    EXPECT_THAT(ErrorOf([&] { insert.Open(); }), HasSubstr("use ExecSQL"));
    // Counting on the same connection would reveal the row even if it had been inserted but not
    // committed.
    EXPECT_EQ(dbtest::ScalarInt(*connection, "SELECT COUNT(*) FROM " + people + " WHERE ID = 99"),
              0)
        << "a statement without rows is not run by Open";
}

TEST_F(DatasetNavigationTest, SharedDatasetIsReprogrammedAndReopened) {
    Dataset ds(*connection, "wShared");
    ds.SetSQL("SELECT NAME FROM " + people + " WHERE TEAM = :TEAM ORDER BY ID");
    ds.ParamByName("TEAM").SetInteger(10);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.Close();
    // Close() keeps the SQL and its parameters, so a new value is enough to run the query again.
    // New SQL text also has to wait for Close(), as SetSQL refuses an open dataset.
    ds.ParamByName("TEAM").SetInteger(20);
    ds.Open();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Bob");
    ds.Close();
    ds.SetSQL("SELECT NAME, ID FROM " + teams + " ORDER BY ID DESC");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Blues");
    EXPECT_EQ(ds.FieldCount(), 2);
}

TEST_F(DatasetNavigationTest, OpeningOnAClosedConnectionOpensIt) {
    // Closing also shows that the rows from SetUp were committed: the count of 3 is read through a
    // new attachment.
    connection->Close();
    Dataset ds(*connection);
    ds.SetSQL("SELECT COUNT(*) FROM " + people);
    ds.Open();
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(ds.FieldAt(0).AsInteger(), 3);
}

}  // namespace
