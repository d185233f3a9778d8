// Keep-awake over D-Bus, on a private session bus with a stand-in screen-saver service.
#include "client/player/engine/AVPlayer.h"
#include "client/player/view/UiDispatcher.h"
#include "platform/os/KeepAwake.h"
#include "tests/player/PlayerProbe.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Waits.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using playertest::PumpUntil;

// A dbus-daemon of this test only; the address goes to DBUS_SESSION_BUS_ADDRESS.
class PrivateBus {
public:
    // Starts the daemon on a socket in a fresh folder and publishes its address in the
    // environment. This has to happen before the process first uses the session bus.
    PrivateBus() {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char folder[] = "/tmp/tavrolan-bus-XXXXXX";
        if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder");
        folder_ = folder;
        address_ = "unix:path=" + folder_ + "/bus";
        // Built before the fork: the child of a process with several threads should not allocate
        // memory before its exec.
        const std::string addressArg = "--address=" + address_;
        pid_ = fork();
        if (pid_ == 0) {
            // Dies with the test, and never holds the test's output open.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                   addressArg.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp failed. _exit leaves without running the exit handlers and
            // stream flushes copied from the test process.
            _exit(127);
        }
        const std::string socket = folder_ + "/bus";
        // Waits for the socket file for up to 200 times 10 ms, about 2 seconds. If it never
        // appears, the connection check in SetUp fails.
        for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus() {
        // After a failed fork pid_ is -1, and kill(-1) would signal every process the user may
        // signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waits for the daemon to end, so that the folder is removed only once nothing uses
            // it.
            waitpid(pid_, nullptr, 0);
        }
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    const std::string& address() const { return address_; }

private:
    std::string folder_;
    std::string address_;
    pid_t pid_ = -1;
};

// Answers Inhibit with cookie 42 and records every call.
class StandInScreenSaver : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.push_back(message.member().toStdString());
        if (message.member() == "Inhibit") {
            // The unsigned literal makes the reply a D-Bus UINT32.
            connection.send(message.createReply(QVariant::fromValue(42u)));
        } else if (message.member() == "UnInhibit") {
            // A call without arguments is recorded as 0, which the comparisons with 42 would
            // catch.
            uninhibited.push_back(message.arguments().value(0).toUInt());
            connection.send(message.createReply());
        }
        // Tells Qt that the message was dealt with; for a false it would answer the caller with an
        // error itself.
        return true;
    }
    std::vector<std::string> calls;
    std::vector<unsigned> uninhibited;
};

// One per process: Qt keeps the first session bus it connected to.
PrivateBus& Bus() {
    // Built on the first call, which SetUp makes only after its skip checks, and destroyed at
    // process exit, which stops the daemon.
    static PrivateBus bus;
    return bus;
}

// Qt's D-Bus thread hands messages over with atomics ThreadSanitizer cannot see (Qt is not built
// with it): every exchange would be reported.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

class KeepAwakeTest : public testing::Test {
protected:
    void SetUp() override {
        if (kThreadSanitizer) GTEST_SKIP() << "Qt D-Bus is not instrumented for ThreadSanitizer";
        if (access("/usr/bin/dbus-daemon", X_OK) != 0)
            GTEST_SKIP() << "dbus-daemon is not installed";
        // The service has a named connection of its own, apart from the session bus connection, so
        // its calls and replies really cross the bus.
        service =
            QDBusConnection::connectToBus(QString::fromStdString(Bus().address()), "stand-in");
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
        ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/ScreenSaver", &screenSaver));
    }
    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp too; service is then still the
        // unconnected placeholder and there is nothing to undo.
        if (kThreadSanitizer || !service.isConnected()) return;
        // The connection must forget screenSaver before the fixture destroys it, and the next test
        // registers a new one at the same path.
        service.unregisterObject("/org/freedesktop/ScreenSaver");
        QDBusConnection::disconnectFromBus("stand-in");
    }
    int Count(const std::string& member) const {
        int n = 0;
        for (const std::string& c : screenSaver.calls) n += c == member;
        return n;
    }

    StandInScreenSaver screenSaver;
    QDBusConnection service{""};
};

TEST_F(KeepAwakeTest, HolderInhibitsAndItsReleaseUninhibitsTheCookie) {
    auto holder = platform::os::KeepAwake::Hold("Tavrolan", "Playing a video");
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Count("Inhibit") == 1; }, 5000ms));
    // The count shows only that the request reached the service. A predicate that is never true
    // simply serves events for the full 100 ms, time for the reply to travel back.
    PumpUntil([] { return false; }, 100ms);  // the cookie arrives
    holder.reset();
    ASSERT_TRUE(PumpUntil([&] { return !screenSaver.uninhibited.empty(); }, 5000ms));
    EXPECT_EQ(screenSaver.uninhibited, std::vector<unsigned>{42u});
}

TEST_F(KeepAwakeTest, ReleasedBeforeTheCookieArrivesStillUninhibits) {
    // Dropped in the same statement, with no events pumped by the test in between; the release
    // must still end in an UnInhibit with cookie 42.
    platform::os::KeepAwake::Hold("Tavrolan", "Playing a video").reset();
    ASSERT_TRUE(PumpUntil([&] { return !screenSaver.uninhibited.empty(); }, 5000ms));
    EXPECT_EQ(screenSaver.uninhibited, std::vector<unsigned>{42u});
}

TEST_F(KeepAwakeTest, PlayerHoldsOneCookieWhilePlayingAndReleasesItOnTheFirstIdleTick) {
    UsePlatformUiDispatcher();
    TAVPlayer player;
    player.OpenMovie(playertest::MediaPath("av.mp4"), false, true);
    // Ticks are made by hand through the probe, so the test does not depend on the timer's
    // interval. The second one must not ask for another cookie.
    TAVPlayerProbe::KeepAwakeTimerTick(player);
    TAVPlayerProbe::KeepAwakeTimerTick(player);
    // Waits for at least one call and then pumps on, so that a surplus Inhibit has time to arrive
    // before the exact count is checked.
    ASSERT_TRUE(PumpUntil([&] { return Count("Inhibit") >= 1; }, 5000ms));
    PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(Count("Inhibit"), 1);
    EXPECT_EQ(Count("UnInhibit"), 0);
    player.CloseMovie();
    // A single tick after closing has to be enough for the release.
    TAVPlayerProbe::KeepAwakeTimerTick(player);
    ASSERT_TRUE(PumpUntil([&] { return Count("UnInhibit") == 1; }, 5000ms));
    EXPECT_EQ(screenSaver.uninhibited, std::vector<unsigned>{42u});
}

TEST(KeepAwakeWithoutBusTest, NothingHappens) {
    if (kThreadSanitizer) GTEST_SKIP() << "Qt D-Bus is not instrumented for ThreadSanitizer";
    // No socket exists at this path, so connecting fails and Hold gives null. Qt reads the address
    // when it first connects to the session bus, so it is set before Hold.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavrolan-bus", 1);
    EXPECT_EQ(platform::os::KeepAwake::Hold("Tavrolan", "Playing a video"), nullptr);
}

}  // namespace
