// The desktop-region input format against an X server of the test's own (Xvfb on :66).
#include "client/player/AVLogBridge.h"
#include "client/player/engine/AVPlayer.h"
#include "client/player/engine/avlib.h"
#include "client/player/inputs/OwnInputs.h"
#include "client/player/inputs/ScreenCapWin.h"
#include "client/player/view/UiDispatcher.h"

#include "tests/player/Waits.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

// Handed to posix_spawn below so that the server inherits this process's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

// An Xvfb on :66 for the duration of a test (not reset when a client leaves); not started when
// that display is taken.
class OwnXServer {
public:
    // Each early return leaves ready_ false, which the test turns into a skip rather than a
    // failure.
    OwnXServer() {
        if (access("/tmp/.X66-lock", F_OK) == 0 || access("/usr/bin/Xvfb", X_OK) != 0) {
            return;
        }
        const std::string size =
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        // The probe below connects and leaves again, possibly as the last client; -noreset keeps
        // the server from resetting itself then. The array must end in a null pointer for
        // posix_spawn.
        const char* argv[] = {"Xvfb",      ":66", "-screen",  "0",    size.c_str(),
                              "-nolisten", "tcp", "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv),
                        environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ <= 0) {
            return;
        }
        // The capture input and ColouredWindow find the server through this variable. It stays set
        // for the rest of the process.
        setenv("DISPLAY", ":66", 1);
        // A spawned server needs time before it takes clients, so connections are tried for up to
        // 5 s.
        ready_ = playertest::WaitFor(
            [] {
                // xcb_connect reports failure through xcb_connection_has_error, not a null
                // pointer, and a failed connection must be disconnected too.
                xcb_connection_t* c = xcb_connect(":66", nullptr);
                const bool ok = !xcb_connection_has_error(c);
                xcb_disconnect(c);
                return ok;
            },
            5000ms);
    }
    ~OwnXServer() {
        // The test on pid_ matters: kill with -1 would signal every process this user may signal.
        // waitpid then reaps the child, so the destructor returns only after the server has
        // exited.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// A window of one colour on the server, shown while the object lives.
class ColouredWindow {
public:
    ColouredWindow(int x, int y, int width, int height, std::uint32_t rgb) {
        connection_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        // The values must follow the mask bits in ascending order: background pixel, then
        // override-redirect, which keeps a window manager from moving or framing the window.
        const std::uint32_t values[] = {rgb, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root,
                          static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, window_);
        // Requests wait in the connection's buffer; without the flush the server might not see the
        // window at all.
        xcb_flush(connection_);
    }
    // The server destroys a client's windows when its connection closes, so the window needs no
    // request of its own.
    ~ColouredWindow() { xcb_disconnect(connection_); }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
};

// Guards logLines, since FFmpeg may call the log callback from other threads.
std::mutex logMutex;
std::vector<std::string> logLines;

void RecordLog(void*, int level, const char* format, va_list arguments) {
    // FFmpeg's levels grow less severe as the number rises, so this keeps errors and worse.
    if (level > AV_LOG_ERROR) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::lock_guard lock(logMutex);
    logLines.emplace_back(line);
}

// The region travels as a registry handle written out in decimal in place of a file name. On
// success the caller owns *ic and must close it; on failure avformat_open_input leaves it null.
int OpenRegion(int left, int top, int width, int height, AVFormatContext** ic) {
    const int handle = TSourceRegistry::Instance().Add(
        TSourceKind::Region, std::make_shared<TAVFixedRegion>(left, top, width, height));
    *ic = nullptr;
    const int opened =
        avformat_open_input(ic, std::to_string(handle).c_str(), FindOwnFormat("gdi2"), nullptr);
    TSourceRegistry::Instance().Unregister(handle);  // the open input keeps its copy of the numbers
    return opened;
}

TEST(ScreenCap, WithoutADisplayTheHeaderFails) {
    LoadFFmpegLibraries();
    setenv("DISPLAY", ":65533", 1);  // no server there
    AVFormatContext* ic = nullptr;
    EXPECT_EQ(OpenRegion(0, 0, 10, 10, &ic), AVERROR(EIO));
    EXPECT_EQ(ic, nullptr);
}

// One test, one X server: the cases share it.
TEST(ScreenCap, CapturesRegionsOfItsOwnXServer) {
    LoadFFmpegLibraries();
    // Declared first and so destroyed last: the window and the player are gone before the server
    // is stopped.
    OwnXServer server;
    if (!server.ready()) {
        GTEST_SKIP() << "no Xvfb could start on :66";
    }

    // A region reaching past the screen gives EIO and the log line (top 1 plus height 240 is 241,
    // one row too many), while a negative origin or an empty size gives EINVAL without it.
    struct Case {
        const char* name;
        int left, top, width, height;
        int expected;
        bool desktopLine;
    } cases[] = {
        {"WholeScreen", 0, 0, kScreenWidth, kScreenHeight, 0, false},
        {"OnePixelWider", 0, 0, kScreenWidth + 1, kScreenHeight, AVERROR(EIO), true},
        {"OnePixelTaller", 0, 1, kScreenWidth, kScreenHeight, AVERROR(EIO), true},
        {"NegativeOrigin", -1, 0, 10, 10, AVERROR(EINVAL), false},
        {"NoWidth", 0, 0, 0, 10, AVERROR(EINVAL), false},
        {"NegativeHeight", 0, 0, 10, -5, AVERROR(EINVAL), false},
    };
    av_log_set_callback(RecordLog);
    for (const auto& c : cases) {
        {
            // The lock must end with this block: RecordLog takes the same mutex during OpenRegion
            // and would deadlock.
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        AVFormatContext* ic = nullptr;
        EXPECT_EQ(OpenRegion(c.left, c.top, c.width, c.height, &ic), c.expected) << c.name;
        if (ic) {
            EXPECT_EQ(ic->streams[0]->codecpar->width, c.width) << c.name;
            EXPECT_EQ(ic->streams[0]->codecpar->extradata_size, 0) << c.name;  // rows come top-down
            avformat_close_input(&ic);
        }
        std::lock_guard lock(logMutex);
        bool found = false;
        for (const auto& line : logLines)
            found = found || line == "Specified size greater than Desktop size.\n";
        EXPECT_EQ(found, c.desktopLine) << c.name << " " << (logLines.empty() ? "" : logLines[0]);
    }
    // The callback is process-wide, so the player's own one goes back before the rest of the test
    // logs anything.
    av_log_set_callback(FFmpegLogCallback);

    // A window of a known colour, seen through the format's packets.
    ColouredWindow window(40, 30, 100, 80, 0x3366CC);
    AVFormatContext* ic = nullptr;
    // The region spans 50 to 70 by 40 to 50, well inside the window's 40 to 140 by 30 to 110, so
    // every pixel should have its colour.
    ASSERT_EQ(OpenRegion(50, 40, 20, 10, &ic), 0);
    AVPacket* pkt = av_packet_alloc();
    const auto allColoured = [&] {
        if (av_read_frame(ic, pkt) < 0) return false;
        // Four bytes a pixel make 800 bytes. They lie in memory as blue, green, red, so 0x3366CC
        // reads CC 66 33; the fourth byte is not compared.
        bool same = pkt->size == 20 * 10 * 4;
        for (int i = 0; same && i < pkt->size; i += 4) {
            same = pkt->data[i] == 0xCC && pkt->data[i + 1] == 0x66 && pkt->data[i + 2] == 0x33;
        }
        av_packet_unref(pkt);
        return same;
    };
    // Early packets may be grabbed before the server has painted the window, so reading goes on
    // until one matches.
    EXPECT_TRUE(playertest::WaitFor(allColoured, 3000ms));
    av_packet_free(&pkt);
    avformat_close_input(&ic);

    // The player shows the region.
    UsePlatformUiDispatcher();
    const int handle = TSourceRegistry::Instance().Add(
        TSourceKind::Region, std::make_shared<TAVFixedRegion>(0, 0, 160, 120));
    TAVPlayer player;
    std::atomic<int> pictures{0};
    player.OnVideoDisplay = [&](TAVPlayer*, AVFrame*) { ++pictures; };
    // Declared after pictures and player, this runs before either is destroyed, also when an
    // assertion leaves the test early, so the callback cannot touch a dead counter.
    playertest::AtScopeEnd close([&] { player.CloseMovie(); });
    // The name opened next is only a handle number, so the format has to be set beforehand.
    player.SetInputFormat("gdi2");
    ASSERT_NO_THROW(player.OpenMovie(std::to_string(handle), false, true));
    EXPECT_TRUE(playertest::PumpUntil([&] { return pictures >= 5; }, 5000ms));
    player.CloseMovie();
    TSourceRegistry::Instance().Unregister(handle);
}

}  // namespace
