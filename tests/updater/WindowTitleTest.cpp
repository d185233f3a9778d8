// The titles the window system sees, read from an X server of the test's own: exactly the
// forms' and boxes' captions, nothing appended. The updater also ends on SIGTERM with a box open.

#include "tests/support/XWindows.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using testsupport::Exited;
using testsupport::OwnXServer;
using testsupport::Spawn;
using testsupport::ViewableTitles;

TEST(WindowTitles, TheUpdatersWindowAndItsBoxCarryExactlyTheirCaptionsAndSigtermEndsIt) {
    OwnXServer x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    const pid_t updater = Spawn({KXUPDATE9_PATH, "TVRapp", "100129"},
                                {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(updater, 0);
    const std::vector<std::string> expected = {"Kelvanto Update", "Tavrolan!"};
    std::vector<std::string> titles;
    testsupport::WaitUntil(
        [&] {
            titles = ViewableTitles(x.Display());
            return titles.size() >= expected.size();
        },
        std::chrono::seconds(30), {}, std::chrono::milliseconds(50));
    EXPECT_EQ(titles, expected);
    // The confirmation box waits for an answer: the signal ends the program all the same.
    kill(updater, SIGTERM);
    const bool ended = Exited(updater, std::chrono::seconds(20));
    EXPECT_TRUE(ended);
    if (!ended) {
        kill(updater, SIGKILL);
        waitpid(updater, nullptr, 0);
    }
}

}  // namespace
