// The client program ends on SIGTERM with the start-up's connection error box up: a desktop
// log-out sends SIGTERM, and the database client takes that signal for itself when it first
// connects.

#include "tests/support/LoopbackPort.h"
#include "tests/support/XWindows.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ClientSignals, SigtermEndsTheClientWithItsConnectionErrorBoxUp) {
    testsupport::OwnXServer x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    char pattern[] = "/tmp/tavrolan-signals.XXXXXX";
    const fs::path home = mkdtemp(pattern);
    const int closedPort = testsupport::UnusedLoopbackPort();
    std::ofstream(home / "tavrolan.conf")
        << "[Database]\nHost=127.0.0.1\nPort=" << closedPort
        << "\nUser=nobody\nPassword=none\nConnectTimeout=1\n[Echo]\nPort=" << closedPort << "\n";
    const pid_t client = testsupport::SpawnWithOwnHome(TAVROLAN_PATH, x.Display(), home.string());
    ASSERT_GT(client, 0);
    // The splash is up from the start; the box comes once the connection has failed.
    const bool boxUp = testsupport::WaitUntil(
        [&] {
            for (const std::string& title : testsupport::ViewableTitles(x.Display()))
                if (title != "Splash Screen") return true;
            return false;
        },
        std::chrono::seconds(30), {}, std::chrono::milliseconds(50));
    EXPECT_TRUE(boxUp) << "no error box came up";
    kill(client, SIGTERM);
    const bool ended = testsupport::Exited(client, std::chrono::seconds(5));
    EXPECT_TRUE(ended);
    if (!ended) {
        kill(client, SIGKILL);
        waitpid(client, nullptr, 0);
    }
    fs::remove_all(home);
}

}  // namespace
