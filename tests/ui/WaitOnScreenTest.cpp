// A window waiting without freezing, looked at on an X server of the test's own (no window
// manager): a window laid over it and taken away leaves it painted as it was, it says that it
// waits, and a press of its button during the wait starts nothing.

#include "tests/support/XWindows.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::OwnXServer;
using testsupport::Spawn;
using testsupport::ViewableTitles;
using testsupport::WaitUntil;

// wait_window's window stands at (100, 100), 400 by 300, its button "Start" at (20, 20) in it.
constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

struct Rgb {
    int r, g, b;
};

// The colour on the screen at (x, y) of the root window.
Rgb ScreenAt(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr);
    Rgb rgb{-1, -1, -1};
    if (image != nullptr && xcb_get_image_data_length(image) >= 4) {
        const std::uint8_t* data = xcb_get_image_data(image);  // B, G, R, X on a 24-bit screen
        rgb = {data[2], data[1], data[0]};
    }
    free(image);
    return rgb;
}

bool IsGreen(Rgb c) {
    return c.r < 40 && c.g > 120 && c.b < 40;
}
bool IsMagenta(Rgb c) {
    return c.r > 200 && c.g < 60 && c.b > 200;
}
bool IsDark(Rgb c) {
    return c.r < 60 && c.g < 70 && c.b < 60;
}

std::string Printed(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> command = {"/usr/bin/xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    const pid_t tool = Spawn(command, {"DISPLAY=" + display});
    int status = 0;
    return tool > 0 && waitpid(tool, &status, 0) == tool && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

class WaitOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(x_.Display().empty()) << "Xvfb did not start";
        char folder[] = "/tmp/tavrolan-wait-window-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        output_ = folder_ + "/printed";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        program_ = Spawn({WAIT_WINDOW_PATH, "4"},
                         {"DISPLAY=" + x_.Display(), "QT_QPA_PLATFORM=xcb"}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_GT(program_, 0);
        connection_ = xcb_connect(x_.Display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection_), 0);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        ASSERT_TRUE(WaitUntil(
            [&] {
                return ViewableTitles(x_.Display()) == std::vector<std::string>{"Waiting window"};
            },
            30s, {}, 50ms));
        ASSERT_TRUE(WaitUntil([&] { return IsGreen(At(kWidth - 20, kHeight / 3)); }, 10s, {}, 50ms))
            << "the window is painted";
    }

    void TearDown() override {
        if (connection_ != nullptr) xcb_disconnect(connection_);
        if (program_ > 0) {
            kill(program_, SIGTERM);
            if (!testsupport::Exited(program_, 10s)) {
                kill(program_, SIGKILL);
                waitpid(program_, nullptr, 0);
            }
        }
        if (!output_.empty()) unlink(output_.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }

    // The screen's colour at (x, y) of the waiting window.
    Rgb At(int x, int y) { return ScreenAt(connection_, root_, kLeft + x, kTop + y); }

    bool PressStart() {
        return Xdotool(x_.Display(), {"mousemove", std::to_string(kLeft + 80),
                                      std::to_string(kTop + 40), "click", "1"});
    }

    // The button has the focus once pressed.
    bool PressSpace() { return Xdotool(x_.Display(), {"key", "space"}); }

    bool PrintedSoon(const std::string& line, std::chrono::seconds within) {
        return WaitUntil([&] { return Printed(output_).find(line + "\n") != std::string::npos; },
                         within, {}, 20ms);
    }

    // Lays a magenta window over the waiting one for a while and takes it away.
    void CoverAndUncover() {
        const xcb_window_t cover = xcb_generate_id(connection_);
        const std::uint32_t values[] = {0xFF00FFu, 1u};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, cover, root_, kLeft - 10, kTop - 10,
                          kWidth + 20, kHeight + 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(connection_, cover);
        xcb_flush(connection_);
        EXPECT_TRUE(
            WaitUntil([&] { return IsMagenta(At(kWidth - 20, kHeight / 3)); }, 5s, {}, 20ms))
            << "the cover lies over the window";
        std::this_thread::sleep_for(300ms);
        xcb_destroy_window(connection_, cover);
        xcb_flush(connection_);
    }

    OwnXServer x_;
    std::string folder_;
    std::string output_;
    pid_t program_ = -1;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

// The window is put on the screen again while it waits: what lay over it does not stay painted
// on it, and a sign over its bottom says that it waits.
TEST_F(WaitOnScreen, AWindowUncoveredWhileWaitingIsPaintedAgainAndShowsItWaits) {
    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(PrintedSoon("start 1", 10s));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(IsDark(At(25, kHeight - 52 - 24 + 20))) << "the sign shows over the bottom";
    CoverAndUncover();
    EXPECT_TRUE(WaitUntil(
        [&] { return IsGreen(At(kWidth - 20, kHeight / 3)) && IsGreen(At(kWidth / 2, 150)); }, 1s,
        {}, 20ms))
        << "the uncovered window is painted again within a second";
    EXPECT_TRUE(Printed(output_).find("end 1") == std::string::npos) << "uncovered while waiting";
    ASSERT_TRUE(PrintedSoon("end 1", 10s));
    EXPECT_TRUE(WaitUntil([&] { return IsGreen(At(25, kHeight - 52 - 24 + 20)); }, 5s, {}, 20ms))
        << "the sign is gone with the wait";
}

// A second press of the button while the first one's wait runs would start the same action again
// right after it: it is thrown away, be it by the mouse or the keyboard. Once the wait is over the
// button works again.
TEST_F(WaitOnScreen, APressWhileWaitingStartsNothing) {
    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(PrintedSoon("start 1", 10s));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(PressStart());
    ASSERT_TRUE(PressSpace());
    ASSERT_TRUE(PrintedSoon("end 1", 10s));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(Printed(output_), "start 1\nend 1\n");
    ASSERT_TRUE(PressStart());
    EXPECT_TRUE(PrintedSoon("start 2", 10s)) << "the button works once the wait is over";
}

}  // namespace
