/*
 * Checks when writes become visible and how procedures and RETURNING clauses deliver rows, against
 * a real database. Each test creates its own table and works through one connection, while a
 * second connection counts the rows to show what has been committed. Insert joins the transaction
 * open on the first connection, or commits on its own when there is none. Procedure tests add a
 * uniquely named procedure and read its output through the same Query calls as a table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/Dataset.h"
#include "tests/db/DbTestSupport.h"

namespace {

using namespace platform::db;
using ::testing::ElementsAre;

class TransactionsAndProceduresTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = dbtest::Connect();
        other = dbtest::Connect();
        table = dbtest::UniqueName("LEDGER");
        connection->ExecuteImmediate("CREATE TABLE " + table +
                                     " (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(18,4))");
    }

    // The amount goes through Currency rather than a double, so its decimal text reaches the
    // column exactly.
    void Insert(int id, const char* amount) {
        Query q(*connection);
        q.SetSQL("INSERT INTO " + table + " (ID, AMOUNT) VALUES (:ID, :AMOUNT)");
        q.ParamByName("ID").SetInteger(id);
        q.ParamByName("AMOUNT").SetCurrency(Currency::Parse(amount));
        q.ExecSQL();
    }

    int64_t CountSeenByOther() {
        return dbtest::ScalarInt(*other, "SELECT COUNT(*) FROM " + table);
    }

    std::unique_ptr<Connection> connection;
    std::unique_ptr<Connection> other;
    std::string table;
};

TEST_F(TransactionsAndProceduresTest, EveryStatementCommitsOnItsOwnWithoutATransaction) {
    Insert(1, "1.5");
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(CountSeenByOther(), 1);
}

TEST_F(TransactionsAndProceduresTest,
       ExplicitTransactionIsInvisibleUntilCommitAndRollbackDiscards) {
    connection->StartTransaction();
    EXPECT_TRUE(connection->InTransaction());
    Insert(1, "1");
    Insert(2, "2");
    // Both rows exist only inside the open transaction, so the second connection still counts
    // none.
    EXPECT_EQ(CountSeenByOther(), 0);
    EXPECT_EQ(dbtest::ScalarInt(*connection, "SELECT COUNT(*) FROM " + table), 2)
        << "its own writes are visible";
    connection->Commit();
    EXPECT_EQ(CountSeenByOther(), 2);

    connection->StartTransaction();
    Insert(3, "3");
    connection->Rollback();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(CountSeenByOther(), 2);
    EXPECT_THROW(
        {
            connection->StartTransaction();
            connection->StartTransaction();
        },
        DbError);
    // The refused second start leaves the first transaction open, and this ends it.
    connection->Rollback();
}

TEST_F(TransactionsAndProceduresTest, ExecuteProcedureOutputIsTheCurrentRow) {
    const std::string proc = dbtest::UniqueName("ADD_FEE");
    connection->ExecuteImmediate(
        "CREATE PROCEDURE " + proc +
        " (A NUMERIC(18,4), B NUMERIC(18,4)) RETURNS (TOTAL NUMERIC(18,4), LABEL VARCHAR(20))"
        " AS BEGIN TOTAL = A + B; LABEL = 'sum'; END");
    Query q(*connection);
    q.SetSQL("EXECUTE PROCEDURE " + proc + " :A, :B");
    q.ParamByName("A").SetCurrency(Currency::Parse("0.1"));
    // A text value is bound to a NUMERIC parameter on purpose: it must be converted exactly for
    // the total to equal 0.3.
    q.ParamByName("B").SetString("0.2");
    q.ExecSQL();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("TOTAL").AsCurrency(), Currency::Parse("0.3"));
    // The column was declared as LABEL, so the lower-case name shows that field lookup ignores
    // case.
    EXPECT_EQ(q.FieldByName("label").AsString(), "sum");

    // The statement is run again without setting its SQL, and A keeps its earlier value: 0.1 + 5
    // gives 5.10 at two decimals.
    q.ParamByName("B").SetInteger(5);
    q.ExecSQL();
    EXPECT_EQ(q.FieldByName("TOTAL").AsCurrency().ToString(2), "5.10");
}

TEST_F(TransactionsAndProceduresTest, SelectableProcedureOpensLikeATable) {
    const std::string proc = dbtest::UniqueName("COUNT_TO");
    connection->ExecuteImmediate(
        "CREATE PROCEDURE " + proc +
        " (N INTEGER) RETURNS (I INTEGER) AS BEGIN I = 1; WHILE (I <= N) DO BEGIN SUSPEND;"
        " I = I + 1; END END");
    Query q(*connection);
    q.SetSQL("SELECT * FROM " + proc + "(:N)");
    q.ParamByName("N").SetInteger(3);
    q.Open();
    std::vector<int> values;
    for (; !q.Eof(); q.Next()) values.push_back(q.FieldByName("I").AsInteger());
    EXPECT_THAT(values, ElementsAre(1, 2, 3));
}

TEST_F(TransactionsAndProceduresTest, WriteWithReturningGivesItsRow) {
    Query q(*connection);
    q.SetSQL("INSERT INTO " + table + " (ID, AMOUNT) VALUES (:ID, 7) RETURNING ID, AMOUNT");
    q.ParamByName("ID").SetInteger(42);
    // ExecSQL, not Open, runs the insert, yet the returned columns can be read as the current row
    // and the affected count is still reported.
    q.ExecSQL();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 42);
    EXPECT_EQ(q.FieldByName("AMOUNT").AsCurrency(), Currency::FromInteger(7));
    EXPECT_EQ(q.RowsAffected(), 1);
}

}  // namespace
