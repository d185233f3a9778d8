// The connection's error hook, lost connections and connection failures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/db/Dataset.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/TcpProxy.h"

namespace {

using namespace platform::db;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// What the data module's handler does: close (closing every dataset), then up to three attempts
// to open again, 500 ms apart.
struct ReconnectingHook {
    // A reference, so a copy of the hook still closes and reopens the same connection; the vectors
    // and the counter below would be copied.
    Connection& connection;
    std::vector<std::string> seen;
    // Runs parallel to seen: the entry at an index belongs to the message at that index.
    std::vector<bool> seenLost;
    int attempts = 0;

    // Returns normally even when every attempt fails: the DbError of a failed Open is swallowed
    // here, so it cannot replace the error that set the hook off.
    void operator()(const DbError& e) {
        seen.push_back(e.what());
        seenLost.push_back(e.ConnectionLost());
        // Must come before the loop. After an error that leaves the connection up, such as a
        // duplicate key, Connected() would still be true and the loop would not open anything.
        connection.Close();
        // If the second Open succeeds, attempts grows by 2 after one pause of 500 ms. If none
        // does, it grows by 3 and the hook has slept 1.5 s, since the last failure is followed by
        // a pause too.
        for (int i = 0; i < 3 && !connection.Connected(); ++i) {
            ++attempts;
            try {
                connection.Open();
            } catch (const DbError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
    }
};

// Each test gets its own connection and a table holding the single row (1, 'one'). The tests count
// on that row: a second ID 1 is their duplicate key, and a count of 1 shows the table is still
// reachable after a reconnect.
class ConnectionErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = dbtest::Connect();
        table = dbtest::UniqueName("UNIQ");
        connection->ExecuteImmediate("CREATE TABLE " + table +
                                     " (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10))");
        connection->ExecuteImmediate("INSERT INTO " + table + " VALUES (1, 'one')");
    }

    // The server's number for the attachment behind c. A reconnect gets a new one, so comparing
    // two values tells a new attachment from a surviving one.
    int64_t AttachmentId(Connection& c) {
        return dbtest::ScalarInt(c, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    }

    // Deleting a row of MON$ATTACHMENTS makes the server end that attachment. The client side of
    // the victim is not told, so it finds out at its next call. A failed assertion here leaves
    // only this helper, not the calling test.
    void KillFromAnotherConnection(int64_t attachmentId) {
        auto killer = dbtest::Connect();
        Query kill(*killer);
        kill.SetSQL("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
        kill.ParamByName("ID").SetLargeInt(attachmentId);
        kill.ExecSQL();
        ASSERT_EQ(kill.RowsAffected(), 1);
    }

    std::unique_ptr<Connection> connection;
    std::string table;
};

TEST_F(ConnectionErrorTest, HookRunsBeforeTheServerErrorReachesTheCaller) {
    Dataset shown(*connection, "wShown");
    shown.SetSQL("SELECT * FROM " + table);
    shown.Open();
    int closes = 0;
    shown.AfterClose = [&](Dataset&) { ++closes; };

    Query failing(*connection, "qInsert");
    failing.SetSQL("INSERT INTO " + table + " (ID, NAME) VALUES (:ID, :NAME)");
    failing.ParamByName("ID").SetInteger(1);
    failing.ParamByName("NAME").SetString("dup");

    // The failed statement's transaction must be gone before the hook runs: with a transaction
    // still open, the hook's Close could not detach and the old attachment would live on.
    auto observer = dbtest::Connect();
    // Read before the failure: once the hook has reconnected, the same query would give the new
    // attachment's number.
    const int64_t attachment = AttachmentId(*connection);
    ReconnectingHook hook{*connection};
    bool failingWasSettledInHook = false;
    connection->OnError = [&](const DbError& e) {
        // Closed here first so that the state can be looked at between detaching and reopening;
        // the hook called below reopens at once. Its own Close then finds nothing open, which is
        // why closes ends at 1 and not 2.
        connection->Close();
        failingWasSettledInHook =
            !failing.Active() &&
            dbtest::ScalarInt(*observer,
                              "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " +
                                  std::to_string(attachment)) == 0;
        hook(e);
    };

    try {
        failing.ExecSQL();
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        // Checked inside the catch block, where the error has only just arrived: an entry in seen
        // proves the hook had already run.
        ASSERT_EQ(hook.seen.size(), 1u) << "the hook ran before the caller got the error";
        EXPECT_EQ(hook.seen[0], e.what());
        EXPECT_THAT(e.what(), HasSubstr("violation of PRIMARY or UNIQUE KEY constraint"));
        EXPECT_THAT(e.what(), StartsWith("Dataset 'qInsert': "));
        EXPECT_FALSE(e.ConnectionLost());
        EXPECT_EQ(e.SqlCode(), -803);
        EXPECT_EQ(e.GdsCode(), 335544665L);  // isc_unique_key_violation
    }
    EXPECT_TRUE(failingWasSettledInHook);
    EXPECT_FALSE(shown.Active()) << "the hook closed every dataset";
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(connection->Connected());

    // The same query and dataset objects go on working on the new attachment. Only ID changes,
    // from 1 to 2, so the key is free and the reopened dataset shows two rows.
    failing.ParamByName("ID").SetInteger(2);
    failing.ExecSQL();
    shown.Open();
    EXPECT_EQ(shown.RecordCount(), 2);
}

TEST_F(ConnectionErrorTest, HookRunsForPrepareErrorsWithTheServerMessage) {
    std::vector<std::string> seen;
    // This hook only records and leaves the connection alone, so the count of 1 comes from the
    // failed prepare itself.
    connection->OnError = [&](const DbError& e) { seen.push_back(e.what()); };
    Query q(*connection);
    q.SetSQL("SELEKT * FROM " + table);
    try {
        q.Open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Token unknown"));
        EXPECT_EQ(e.SqlCode(), -104);
    }
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(q.Active());

    // Misuse is not a server error: it goes straight to the caller.
    EXPECT_THROW(q.ParamByName("NOPE"), DbError);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ConnectionErrorTest, KilledAttachmentIsReportedAsLostAndTheHookReconnects) {
    Dataset shown(*connection, "wShown");
    shown.SetSQL("SELECT * FROM " + table);
    shown.Open();
    ReconnectingHook hook{*connection};
    // Passed by reference because OnError would otherwise keep a copy, and the checks on hook.seen
    // below would look at an object that was never called.
    connection->OnError = std::ref(hook);
    const int64_t before = AttachmentId(*connection);
    KillFromAnotherConnection(before);

    Query q(*connection, "qAfterKill");
    q.SetSQL("SELECT COUNT(*) FROM " + table);
    try {
        q.Open();
        FAIL() << "a killed attachment still answered";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.what();
    }
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_TRUE(hook.seenLost[0]);
    EXPECT_FALSE(shown.Active());
    ASSERT_TRUE(connection->Connected());
    EXPECT_NE(AttachmentId(*connection), before);

    // The failed Open was not repeated by the reconnect; the caller has to ask again, and the same
    // query then works on the new attachment.
    q.Open();
    EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
}

TEST_F(ConnectionErrorTest, LostConnectionWithoutAHookLeavesItClosedAndTheNextOpenReconnects) {
    const int64_t before = AttachmentId(*connection);
    KillFromAnotherConnection(before);
    Query q(*connection);
    q.SetSQL("SELECT COUNT(*) FROM " + table);
    // The first call after the loss throws even though a reconnect would succeed. The connection
    // is then marked closed, and that lets the next Open attach afresh.
    EXPECT_THROW(q.Open(), DbError);
    EXPECT_FALSE(connection->Connected());
    q.Open();
    EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
}

TEST_F(ConnectionErrorTest, ServerThatGoesAwayIsALostConnection) {
    // Only remote goes through the proxy, so stopping it cuts that one connection while the server
    // and the fixture's own connection stay up.
    testsupport::TcpProxy proxy(dbtest::DatabaseParams().port);
    ConnectionParams viaProxy = dbtest::DatabaseParams();
    viaProxy.port = proxy.Port();
    Connection remote(viaProxy);
    remote.Open();
    Dataset ds(remote);
    ds.SetSQL("SELECT * FROM " + table);
    ds.Open();
    std::vector<bool> lost;
    remote.OnError = [&](const DbError& e) { lost.push_back(e.ConnectionLost()); };

    proxy.Stop();
    // Closing over the dead link must neither throw nor reach the hook: the single entry expected
    // in lost belongs to the Open that follows.
    ds.Close();
    EXPECT_THROW(ds.Open(), DbError);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(lost[0]);
    EXPECT_FALSE(remote.Connected());
}

TEST_F(ConnectionErrorTest, HookIsNotReenteredWhenItsOwnReopenFails) {
    int calls = 0;
    std::string reopenError;
    // A failed Open calls the hook as well, so without a guard against re-entry this one would
    // call itself again from its own Open. The count of 1 shows the inner failure goes only to the
    // catch block below.
    connection->OnError = [&](const DbError&) {
        ++calls;
        connection->Close();
        ConnectionParams dead = connection->Params();
        dead.port = 1;  // nothing listens there
        connection->SetParams(dead);
        try {
            connection->Open();
        } catch (const DbError& e) {
            reopenError = e.what();
        }
    };
    Query q(*connection);
    q.SetSQL("INSERT INTO " + table + " (ID) VALUES (1)");
    try {
        q.ExecSQL();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_THAT(e.what(), HasSubstr("violation")) << "the original error, not the hook's";
    }
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(reopenError, HasSubstr("Unable to connect"));
    EXPECT_FALSE(connection->Connected());
}

TEST_F(ConnectionErrorTest, CloseClosesEveryDatasetAndForgetsDestroyedOnes) {
    // Declared before the datasets, so it outlives them: their AfterClose handlers write to it,
    // and a is open again when the test ends.
    std::vector<std::string> closed;
    Dataset a(*connection, "a");
    Dataset b(*connection, "b");
    for (Dataset* ds : {&a, &b}) {
        ds->SetSQL("SELECT * FROM " + table);
        ds->AfterClose = [&](Dataset& d) { closed.push_back(d.Name()); };
        ds->Open();
    }
    {
        // Destroyed while still open. If the connection kept a pointer to it, the Close below
        // would reach into a dead object.
        Dataset gone(*connection, "gone");
        gone.SetSQL("SELECT * FROM " + table);
        gone.Open();
    }
    connection->Close();
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    EXPECT_EQ(closed.size(), 2u);
    EXPECT_FALSE(connection->Connected());
    a.Open();  // reconnects and prepares again
    EXPECT_EQ(a.RecordCount(), 1);
}

struct ConnectFailureCase {
    const char* label;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*adjust)(ConnectionParams&);
    const char* serverSays;
};

TEST(ConnectionOpenTest, FailuresNameTheTargetAndNeverThePassword) {
    const ConnectFailureCase cases[] = {
        {"wrong password", [](ConnectionParams& p) { p.password = "Wr0ngSecret-xyz"; }, "password"},
        {"nothing listening", [](ConnectionParams& p) { p.port = 1; }, "network request"},
        {"unknown alias", [](ConnectionParams& p) { p.database = "NoSuchAlias"; }, "NoSuchAlias"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so one case's wrong value does not carry over into the next.
        ConnectionParams p = dbtest::ServerParams("Corvella");
        c.adjust(p);
        Connection connection(p);
        int hookCalls = 0;
        connection.OnError = [&](const DbError&) { ++hookCalls; };
        try {
            connection.Open();
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.label << ": connected";
        } catch (const DbError& e) {
            // Built from the adjusted parameters: with nothing listening, the message has to name
            // port 1, the target actually tried.
            const std::string expectedStart = "Unable to connect to database '" + p.database +
                                              "' at " + p.host + ":" + std::to_string(p.port) +
                                              ": ";
            EXPECT_THAT(e.what(), StartsWith(expectedStart)) << c.label;
            EXPECT_THAT(e.what(), HasSubstr(c.serverSays)) << c.label;
            // In the first case this is the wrong password that was sent, in the others the
            // configured one; neither may show up in the message.
            EXPECT_THAT(e.what(), Not(HasSubstr(p.password))) << c.label;
        }
        // The hook hears of a failed Open even though this connection was never up, and hears of
        // it once.
        EXPECT_EQ(hookCalls, 1) << c.label;
        EXPECT_FALSE(connection.Connected()) << c.label;
    }
}

}  // namespace
