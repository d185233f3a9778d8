// A server that stops answering in the middle of a call, after the client's request has reached
// it: every call the watchdog bounds (attach, statement, fetch, commit, rollback, detach) returns
// within its bound, the sockets staying open, and the connection works again once the server
// answers. The proxy in between goes deaf right after forwarding the call's request.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/TcpProxy.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"

using platform::db::Connection;
using platform::db::ConnectionParams;
using platform::db::DbError;
using platform::db::Query;
using testsupport::TcpProxy;
using Clock = std::chrono::steady_clock;

namespace {

// The bounds under test are two seconds; a busy machine may add to them, never take from them.
constexpr int kBoundSeconds = 2;
constexpr auto kSlack = std::chrono::seconds(4);

struct MidCall {
    const char* kind;
    // Makes the call on `db` (open unless the call is the attach), calling `arm` right before it.
    std::function<void(Connection& db, const std::string& table, const std::function<void()>& arm)>
        call;
    bool throws;  // rollback and detach never throw
    // The proxy goes deaf this long into the call; zero: right after the call's `requests`-th
    // request.
    std::chrono::milliseconds into{0};
    int requests = 1;
};

class SilentMidCall : public ::testing::TestWithParam<MidCall> {
protected:
    static void SetUpTestSuite() {
        auto setup = dbtest::Connect();
        table_ = dbtest::UniqueName("MIDCALL");
        setup->ExecuteImmediate("create table " + table_ + " (N integer)");
        setup->ExecuteImmediate("insert into " + table_ + " values (1)");
        // Rows that take a while to make: their fetches go on for seconds.
        setup->ExecuteImmediate("create procedure " + table_ +
                                "_SLOW returns (N integer) as declare i integer; begin N = 0; "
                                "while (N < 100000) do begin i = 0; while (i < 2000) do i = i + "
                                "1; N = N + 1; suspend; end end");
    }

    static ConnectionParams ThroughProxy(const TcpProxy& proxy) {
        ConnectionParams p = dbtest::DatabaseParams();
        p.port = proxy.Port();
        p.statementTimeoutSeconds = kBoundSeconds;
        p.connectTimeoutSeconds = kBoundSeconds;
        return p;
    }

    static std::string table_;
};

std::string SilentMidCall::table_;

TEST_P(SilentMidCall, ReturnsWithinItsBoundAndTheNextCallWorks) {
    const MidCall& c = GetParam();
    testsupport::Watchdog watchdog(std::string("the silent call ") + c.kind,
                                   std::chrono::seconds(60));
    TcpProxy proxy(dbtest::DatabaseParams().port);
    Connection db(ThroughProxy(proxy));
    Clock::time_point start;
    std::thread deafener;
    const auto arm = [&] {
        start = Clock::now();
        if (c.into == std::chrono::milliseconds{0}) {
            proxy.DeafenAfter(c.requests, TcpProxy::Deaf::Replies);
        } else {
            deafener = std::thread([&proxy, into = c.into] {
                std::this_thread::sleep_for(into);
                proxy.Deafen(TcpProxy::Deaf::Replies);
            });
        }
    };
    bool threw = false;
    std::string message;
    try {
        c.call(db, table_, arm);
    } catch (const DbError& e) {
        threw = true;
        message = e.what();
    }
    const auto elapsed = Clock::now() - start;
    if (deafener.joinable()) deafener.join();
    EXPECT_LT(elapsed, std::chrono::seconds(kBoundSeconds) + kSlack)
        << c.kind << " took " << std::chrono::duration<double>(elapsed).count() << " s";
    EXPECT_EQ(threw, c.throws) << message;

    // What is left of the attachment goes within the bound too, and a fresh one works.
    const Clock::time_point closing = Clock::now();
    db.Close();
    EXPECT_LT(Clock::now() - closing, std::chrono::seconds(kBoundSeconds) + kSlack);
    db.Open();
    EXPECT_EQ(dbtest::ScalarInt(db, "select count(*) from " + table_), 1);
}

// A write that leaves the row as it was.
std::string SameValue(const std::string& table) {
    return "update " + table + " set N = 1";
}

const MidCall kCalls[] = {
    {"Attach",
     [](Connection& db, const std::string&, const std::function<void()>& arm) {
         arm();
         db.Open();
     },
     true},
    {"AttachAfterItsLogIn",
     [](Connection& db, const std::string&, const std::function<void()>& arm) {
         arm();
         db.Open();
     },
     true,
     {},
     3},
    {"Statement",
     [](Connection& db, const std::string& table, const std::function<void()>& arm) {
         db.Open();
         db.StartTransaction();
         arm();
         db.ExecuteImmediate(SameValue(table));
     },
     true},
    {"Fetch",
     [](Connection& db, const std::string& table, const std::function<void()>& arm) {
         db.Open();
         Query slow(db);
         slow.SetSQL("select N from " + table + "_SLOW");
         arm();
         slow.Open();
     },
     true, std::chrono::milliseconds(700)},
    {"Commit",
     [](Connection& db, const std::string& table, const std::function<void()>& arm) {
         db.Open();
         db.StartTransaction();
         db.ExecuteImmediate(SameValue(table));
         arm();
         db.Commit();
     },
     true},
    {"Rollback",
     [](Connection& db, const std::string& table, const std::function<void()>& arm) {
         db.Open();
         db.StartTransaction();
         db.ExecuteImmediate(SameValue(table));
         arm();
         db.Rollback();
     },
     false},
    {"Detach",
     [](Connection& db, const std::string&, const std::function<void()>& arm) {
         db.Open();
         arm();
         db.Close();
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(EveryCallKind, SilentMidCall, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<MidCall>& kind) {
                             return std::string(kind.param.kind);
                         });

// The socket of the one attachment made through `proxyPort`.
int SocketTo(int proxyPort) {
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == proxyPort)
            return fd;
    }
    return -1;
}

std::atomic<bool> heldInHandler{false};
std::atomic<bool> releaseHandler{false};

void HoldThread(int) {
    heldInHandler = true;
    while (!releaseHandler) {
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

// The call is cut while its thread is not waiting on the socket but about to (here: held in a
// signal handler, as a busy machine holds a thread that has just woken): the socket's number
// must still be the attachment's when the thread gets to wait on it, not a file another thread
// opened meanwhile, or the thread waits on that file for good.
TEST(SilentMidCallNumber, ACutCallWaitsOnItsOwnSocketNotOnOneThatTookItsNumber) {
    testsupport::Watchdog watchdog("a cut call held off its socket", std::chrono::seconds(60));
    TcpProxy proxy(dbtest::DatabaseParams().port);
    ConnectionParams p = dbtest::DatabaseParams();
    p.port = proxy.Port();
    p.statementTimeoutSeconds = kBoundSeconds;
    Connection db(p);
    db.Open();
    const int socket = SocketTo(proxy.Port());
    ASSERT_GE(socket, 0);

    struct sigaction hold {};
    hold.sa_handler = HoldThread;  // no SA_RESTART: the wait it interrupts ends
    struct sigaction previous {};
    sigaction(SIGUSR2, &hold, &previous);
    heldInHandler = false;
    releaseHandler = false;

    proxy.Deafen(TcpProxy::Deaf::Replies);
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        try {
            db.ExecuteImmediate("select 1 from RDB$DATABASE");
        } catch (const DbError&) {
        }
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pthread_kill(caller.native_handle(), SIGUSR2);
    EXPECT_TRUE(
        testsupport::WaitUntil([] { return heldInHandler.load(); }, std::chrono::seconds(5)));
    // Past the bound: the call is cut meanwhile. Another thread opens a file; it takes the
    // socket's number if that number is free.
    std::this_thread::sleep_for(std::chrono::seconds(kBoundSeconds) +
                                std::chrono::milliseconds(500));
    const int other = eventfd(0, EFD_CLOEXEC);
    const int taken = fcntl(other, F_DUPFD_CLOEXEC, socket);
    releaseHandler = true;
    const bool ended = testsupport::WaitUntil([&] { return returned.load(); }, kSlack);
    EXPECT_TRUE(ended) << "the cut call waits on descriptor " << socket << " ("
                       << (taken == socket || other == socket ? "now another thread's file"
                                                              : "still its socket")
                       << ")";
    if (!ended) std::_Exit(4);  // the thread would never end
    caller.join();
    sigaction(SIGUSR2, &previous, nullptr);
    close(taken);
    close(other);
}
