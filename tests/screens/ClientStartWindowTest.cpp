// The client program's first window comes up at once, while its first database connection has no
// answer yet, and the connection's error box still comes within the connection's time-outs: a
// database host that cannot be reached or named never leaves the user without a window.

#include "tests/support/LoopbackPort.h"
#include "tests/support/SilentNameServer.h"
#include "tests/support/XWindows.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kConnectTimeout = 3;
constexpr auto kWindowWithin = seconds(2);
const std::vector<std::string> kSplashOnly = {"Splash Screen"};

// Starts the client against the given database address and watches its windows.
void ExpectWindowAtOnceThenErrorWithin(const std::string& host, int port,
                                       milliseconds errorWithin) {
    testsupport::OwnXServer x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    char pattern[] = "/tmp/tavrolan-start-window.XXXXXX";
    const fs::path home = mkdtemp(pattern);
    const int closedPort = testsupport::UnusedLoopbackPort();
    std::ofstream(home / "tavrolan.conf")
        << "[Database]\nHost=" << host << "\nPort=" << port
        << "\nUser=nobody\nPassword=none\nConnectTimeout=" << kConnectTimeout
        << "\n[Echo]\nPort=" << closedPort << "\n";
    const Clock::time_point start = Clock::now();
    const pid_t client = testsupport::SpawnWithOwnHome(TAVROLAN_PATH, x.Display(), home.string());
    ASSERT_GT(client, 0);

    std::vector<std::string> firstTitles;
    const bool windowUp = testsupport::WaitUntil(
        [&] {
            firstTitles = testsupport::ViewableTitles(x.Display());
            return !firstTitles.empty();
        },
        kWindowWithin, {}, milliseconds(50));
    EXPECT_TRUE(windowUp) << "no window within " << kWindowWithin.count() << " s of the start";
    if (windowUp) {
        EXPECT_EQ(firstTitles, kSplashOnly) << "the connection had an answer already";
    }

    const bool errorUp = testsupport::WaitUntil(
        [&] {
            for (const std::string& title : testsupport::ViewableTitles(x.Display()))
                if (title != kSplashOnly.front()) return true;
            return false;
        },
        errorWithin - std::chrono::duration_cast<milliseconds>(Clock::now() - start), {},
        milliseconds(50));
    EXPECT_TRUE(errorUp) << "no error box within " << errorWithin.count() << " ms of the start";

    kill(client, SIGTERM);
    if (!testsupport::Exited(client, seconds(5))) {
        kill(client, SIGKILL);
        waitpid(client, nullptr, 0);
    }
    fs::remove_all(home);
}

// A server that takes the connection and never answers: the first connection and its three
// reconnection attempts, 500 ms apart, each wait the whole connect time-out.
TEST(ClientStartWindow, ShownAtOnceWhileTheDatabaseIsSilent) {
    testsupport::SilentListener silent;
    ExpectWindowAtOnceThenErrorWithin("127.0.0.1", silent.Port(),
                                      seconds(4 * kConnectTimeout) + milliseconds(1500 + 2000));
}

// The name server never answers: the lookup takes the connect time-out, the three reconnection
// attempts fail at once and leave only their pauses.
TEST(ClientStartWindow, ShownAtOnceWhileTheSilentNameServerIsAsked) {
    SKIP_WITHOUT_SILENT_NAME_SERVER();
    ExpectWindowAtOnceThenErrorWithin(testenv::kSilentHost, 3060,
                                      seconds(kConnectTimeout) + milliseconds(1500 + 2000));
}

}  // namespace
