// A database server that stops answering (SIGSTOP keeps its sockets open, so only the client can
// end the wait) costs each call at most the statement timeout, reads as a lost connection, and
// leaves every transaction whole or absent; the next action works once the server is back.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/OwnFirebird.h"

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Query;
using Clock = std::chrono::steady_clock;

namespace {

// The bound under test is two seconds; a busy machine may add to it, never take from it.
constexpr auto kBound = std::chrono::seconds(2);
// An action may take up to six seconds in all before a test fails, two for the time-out and four
// for a loaded machine.
constexpr auto kSlack = std::chrono::seconds(4);

// The suite shares one server process and one database, while each test gets its own connection
// and an empty Pairs table. Tests pause the server through Stalled and must resume or restart it
// before they use a connection again.
class StalledServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<testsupport::OwnFirebird>();
        dbtest::CreateDatabase(server_->Params("stall.fdb"));
        Connection setup(server_->Params("stall.fdb"));
        setup.ExecuteImmediate("create table Pairs (Id integer not null, Side integer not null)");
        // Each row costs 2000 loop turns and there are up to 100000 rows, so a fetch runs long
        // enough to be interrupted in the middle.
        setup.ExecuteImmediate(
            "create procedure SlowRows returns (N integer) as declare i integer; begin N = 0; "
            "while (N < 100000) do begin i = 0; while (i < 2000) do i = i + 1; N = N + 1; "
            "suspend; end end");
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        db_ = std::make_unique<Connection>(server_->Params("stall.fdb"));
        db_->Open();
        db_->ExecuteImmediate("delete from Pairs");
    }
    void TearDown() override {
        // Resuming comes before the connection is dropped, so closing it and the next SetUp meet a
        // running server even when a test ended early with the server stopped.
        server_->Resume();
        db_.reset();
    }

    // Runs the action with the server stopped before it or `after` into it; returns the error.
    DbError Stalled(const std::function<void()>& action, Clock::duration after = {}) {
        // Declared outside the branch because the delayed stop runs beside the action and is
        // joined only after the action has ended.
        std::thread stopper;
        // A zero delay stops the server on this thread, before the clock starts, so the action
        // meets a server that is already silent.
        if (after == Clock::duration{})
            server_->Stop();
        else
            stopper = std::thread([after] {
                std::this_thread::sleep_for(after);
                server_->Stop();
            });
        const Clock::time_point start = Clock::now();
        std::optional<DbError> error;
        try {
            action();
        } catch (const DbError& e) {
            error = e;
        }
        // The delay is taken off so that only the wait on the stopped server counts: an action cut
        // 2.7 seconds after its start with a 700 ms delay gives 2.0 seconds.
        elapsed_ = Clock::now() - start - after;
        // Destroying a joinable thread ends the process. The join also makes sure Stop has run
        // before the caller goes on to Resume.
        if (stopper.joinable()) stopper.join();
        if (!error) ADD_FAILURE() << "the action went through with the server stopped";
        return error.value_or(DbError("none"));
    }

    // Reads elapsed_ from the latest Stalled call, so it belongs right after that call and before
    // anything reconnects db_.
    void ExpectCutWithinBound(const DbError& error, const std::string& says) {
        EXPECT_TRUE(error.ConnectionLost()) << error.what();
        EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << error.what();
        EXPECT_LT(elapsed_, kBound + kSlack);
        EXPECT_FALSE(db_->Connected()) << "a cut attachment is closed";
    }

    // Counts over a separate, new connection, so uncommitted rows of db_ are not included and db_
    // is not reattached by the check.
    int64_t PairsSeen() {
        Connection other(server_->Params("stall.fdb"));
        return dbtest::ScalarInt(other, "select count(*) from Pairs");
    }

    // Two separate statements: they form one unit only if the caller has started a transaction on
    // db, otherwise each commits alone.
    void InsertPair(Connection& db, int id) {
        db.ExecuteImmediate("insert into Pairs values (" + std::to_string(id) + ", 1)");
        db.ExecuteImmediate("insert into Pairs values (" + std::to_string(id) + ", 2)");
    }

    static std::unique_ptr<testsupport::OwnFirebird> server_;
    std::unique_ptr<Connection> db_;
    Clock::duration elapsed_{};
};

std::unique_ptr<testsupport::OwnFirebird> StalledServer::server_;

TEST_F(StalledServer, StatementCutInsideATransactionLeavesNothingAndTheNextOneWorks) {
    db_->StartTransaction();
    db_->ExecuteImmediate("insert into Pairs values (1, 1)");
    const DbError error =
        Stalled([&] { db_->ExecuteImmediate("insert into Pairs values (1, 2)"); });
    ExpectCutWithinBound(error, "did not answer within 2 seconds: the action did not complete");
    EXPECT_FALSE(db_->InTransaction());

    server_->Resume();
    EXPECT_EQ(PairsSeen(), 0) << "the cut transaction is rolled back";
    // No Open call is needed after the cut; starting a transaction on the closed connection
    // attaches it again.
    db_->StartTransaction();
    InsertPair(*db_, 2);
    db_->Commit();
    EXPECT_EQ(PairsSeen(), 2);
}

// A lost reply to a commit leaves the outcome unknown to the client, so the error text differs
// from that of a cut statement and the test accepts both outcomes.
TEST_F(StalledServer, CommitCutSaysItMayHaveBeenRecordedAndTheDataIsWhole) {
    db_->StartTransaction();
    InsertPair(*db_, 1);
    const DbError error = Stalled([&] { db_->Commit(); });
    ExpectCutWithinBound(error,
                         "did not answer within 2 seconds: the change may or may not have "
                         "been recorded");

    server_->Resume();
    const int64_t seen = PairsSeen();
    EXPECT_TRUE(seen == 0 || seen == 2) << seen << " rows: half a transaction";
    // With no transaction open this row commits by itself, so the count grows by exactly one from
    // either 0 or 2.
    db_->ExecuteImmediate("insert into Pairs values (3, 1)");
    EXPECT_EQ(PairsSeen(), seen + 1);
}

TEST_F(StalledServer, FetchCutMidwayAndTheNextQueryWorksAfterARestart) {
    Query slow(*db_);
    slow.SetSQL("select N from SlowRows");
    // Open has to be still reading rows at 700 ms for the stop to land inside the fetch.
    const DbError error = Stalled([&] { slow.Open(); }, std::chrono::milliseconds(700));
    ExpectCutWithinBound(error, "did not answer within 2 seconds: the action did not complete");
    EXPECT_FALSE(slow.Active());

    server_->Restart();
    // SetUp emptied the table and this test adds no rows, so zero shows that the query itself
    // worked on the restarted server.
    EXPECT_EQ(dbtest::ScalarInt(*db_, "select count(*) from Pairs"), 0);
    EXPECT_TRUE(db_->Connected());
}

TEST_F(StalledServer, AttachingToAStoppedServerEndsWithinTheConnectTimeout) {
    // Closing first forces Open to make a new attachment, which is the wait being measured here.
    db_->Close();
    const DbError error = Stalled([&] { db_->Open(); });
    EXPECT_NE(std::string(error.what()).find("the server did not answer within 2 seconds"),
              std::string::npos)
        << error.what();
    EXPECT_LT(elapsed_, kBound + kSlack);

    server_->Resume();
    db_->Open();
    EXPECT_TRUE(db_->Connected());
}

}  // namespace
