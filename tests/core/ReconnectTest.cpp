// The data module's answer to database errors: close everything, reopen, let the error through.

#include "tests/os/LoopbackServer.h"
#include "tests/support/SilentNameServer.h"
#include "tests/support/TcpProxy.h"
#include "tests/support/client/CoreFixture.h"

#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

int CurrentAttachmentId(platform::db::Connection& c) {
    platform::db::Dataset q(c);
    q.SetSQL("select CURRENT_CONNECTION as ID from RDB$DATABASE");
    q.Open();
    return q.FieldByName("ID").AsInteger();
}

TEST(Reconnect, AFailingStatementClosesTheDatasetsAndReopensTheConnection) {
    coretest::DataModuleFixture fx("reconnect_fail");
    coretest::SignInAs(1);
    DoruMod->wChildren.Open();
    ASSERT_TRUE(DoruMod->wChildren.Active());
    const int children = DoruMod->wChildren.RecordCount();
    ASSERT_GT(children, 0);

    platform::db::Query bad(DoruMod->Corvella);
    // A second row with the key of one of the account's own children.
    bad.SetSQL(
        "insert into vChildren (REC, CUSTID, RNAME) select first 1 REC, CUSTID, 'Twin' from "
        "vChildren");
    try {
        bad.ExecSQL();
        FAIL() << "the duplicate key must fail";
    } catch (const platform::db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("PRIMARY"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(DoruMod->wChildren.Active());
    EXPECT_TRUE(DoruMod->Corvella.Connected());
    EXPECT_TRUE(fx.dialogs->Shown().empty());
    // The new attachment is signed in to the same account again.
    DoruMod->wChildren.Open();
    EXPECT_EQ(DoruMod->wChildren.RecordCount(), children);
}

TEST(Reconnect, AKilledAttachmentIsReopenedAndTheErrorStillReachesTheCaller) {
    coretest::DataModuleFixture fx("reconnect_kill");
    DoruMod->CVConnected = true;
    DoruMod->wChildren.Open();
    const int id = CurrentAttachmentId(DoruMod->Corvella);
    fx.Execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = " + std::to_string(id));

    platform::db::Query q(DoruMod->Corvella);
    q.SetSQL("select * from wEvents");
    EXPECT_THROW(q.Open(), platform::db::DbError);
    EXPECT_FALSE(DoruMod->wChildren.Active());
    EXPECT_TRUE(DoruMod->Corvella.Connected());
    EXPECT_TRUE(DoruMod->CVConnected) << "the handler leaves CVConnected alone";
    EXPECT_NE(CurrentAttachmentId(DoruMod->Corvella), id);
    q.Open();  // and work goes on
    EXPECT_GT(q.RecordCount(), 0);
}

TEST(Reconnect, AStoppedServerGetsThreeAttemptsThenTheOriginalError) {
    coretest::DataModuleFixture fx("reconnect_stop");
    testsupport::TcpProxy proxy(fx.settings.dbPort);
    auto viaProxy = fx.settings;
    viaProxy.dbPort = proxy.Port();
    DoruMod->Corvella.Close();
    DoruMod->Corvella.SetParams(CorvellaParams(viaProxy));
    DoruMod->Corvella.Open();
    DoruMod->wChildren.Open();

    proxy.Stop();
    platform::db::Query q(DoruMod->Corvella);
    q.SetSQL("select * from wEvents");
    const auto start = Clock::now();
    try {
        q.Open();
        FAIL() << "the server is gone";
    } catch (const platform::db::DbError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.what();
    }
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    EXPECT_FALSE(DoruMod->Corvella.Connected());
    EXPECT_FALSE(DoruMod->wChildren.Active());
}

// One failed open and exactly three reconnection attempts, counted by a server that takes each
// connection and hangs up at once.
TEST(Reconnect, AFailedOpenMakesExactlyThreeMoreAttempts) {
    coretest::DataModuleFixture fx("reconnect_count");
    testenv::LoopbackServer hangsUp([](testenv::PeerConnection&) {});
    auto there = fx.settings;
    there.dbPort = hangsUp.Port();
    DoruMod->Corvella.Close();
    DoruMod->Corvella.SetParams(CorvellaParams(there));
    EXPECT_THROW(DoruMod->Corvella.Open(), platform::db::DbError);
    EXPECT_EQ(hangsUp.Connections(), 4);
    EXPECT_FALSE(DoruMod->Corvella.Connected());
}

// A server that takes the connection and never answers holds each attempt only for the
// installation's connect time-out (a few seconds by default), not for half a minute.
TEST(Reconnect, AHungServerHoldsEachAttemptOnlyForTheConnectTimeOut) {
    coretest::DataModuleFixture fx("reconnect_hung");
    testenv::LoopbackServer hung(
        [](testenv::PeerConnection& peer) { peer.StaySilentUntilStopped(); });
    auto there = fx.settings;
    there.dbPort = hung.Port();
    there.dbConnectTimeoutSeconds = 1;
    ASSERT_EQ(CorvellaParams(there).connectTimeoutSeconds, 1);
    EXPECT_EQ(InstallSettings().dbConnectTimeoutSeconds, 3) << "the default stays short";
    DoruMod->Corvella.Close();
    DoruMod->Corvella.SetParams(CorvellaParams(there));
    const auto start = Clock::now();
    EXPECT_THROW(DoruMod->Corvella.Open(), platform::db::DbError);
    const auto waited = Clock::now() - start;
    EXPECT_EQ(hung.Connections(), 4);
    // Four attempts of about a second and three pauses of half a second.
    EXPECT_LT(waited, std::chrono::seconds(9));
}

// The database host given as a name that a silent name server never resolves: the first open
// and its three reconnection attempts together end within the connect time-out and the pauses,
// not once per attempt (nor after the name server's own tens of seconds).
TEST(SilentNameServer, AnUnresolvedHostEndsTheOpenAndItsReconnectionsWithinOneConnectTimeout) {
    SKIP_WITHOUT_SILENT_NAME_SERVER();
    coretest::DataModuleFixture fx("reconnect_unresolved");
    auto there = fx.settings;
    there.dbHost = std::string("corvella.") + testenv::kSilentHost;
    there.dbConnectTimeoutSeconds = 2;
    DoruMod->Corvella.Close();
    DoruMod->Corvella.SetParams(CorvellaParams(there));
    const auto start = Clock::now();
    try {
        DoruMod->Corvella.Open();
        ADD_FAILURE() << "opened through a silent name server";
    } catch (const platform::db::DbError& error) {
        EXPECT_NE(std::string(error.what()).find(there.dbHost), std::string::npos) << error.what();
    }
    // One connect time-out and three pauses of half a second.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000 + 1500 + 1500));
    EXPECT_FALSE(DoruMod->Corvella.Connected());
}

}  // namespace
