// Inputs that are not plain files: a live RTMP stream from a private streaming server, an HTTP
// server that stops sending half-way, and a video stream whose decoder dies while the sound plays.
#include "client/player/engine/AVPlayer.h"
#include "client/player/view/UiDispatcher.h"
#include "tests/player/PlayerProbe.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Waits.h"
#include "tests/support/LoopbackPort.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using playertest::PumpUntil;

using testsupport::UnusedLoopbackPort;

bool PortOpen(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return open;
}

pid_t Spawn(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Dies with the test, and never holds the test's output open.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// Keeps the time stamp of every picture shown.
class StampingView : public IAVView {
public:
    void DisplayFrame(AVFrame* frame) override {
        std::lock_guard lock(mutex_);
        stamps_.push_back(frame->pts);
    }
    void SetVideoSize(int, int) override {}
    void ClearView(std::uint32_t) override {}
    void PlayerFreed(TAVPlayer*) override {}
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return stamps_.size();
    }
    std::int64_t At(std::size_t i) {
        std::lock_guard lock(mutex_);
        return stamps_.at(i);
    }

private:
    std::mutex mutex_;
    std::vector<std::int64_t> stamps_;
};

class CountingView : public IAVView {
public:
    void DisplayFrame(AVFrame*) override { ++frames; }
    void SetVideoSize(int w, int h) override {
        width = w;
        height = h;
    }
    void ClearView(std::uint32_t) override {}
    void PlayerFreed(TAVPlayer*) override {}
    std::atomic<int> frames{0};
    int width = 0;
    int height = 0;
};

constexpr const char* kRtmpModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

// nginx with only the RTMP block, on a free loopback port, in a folder of its own.
class PrivateStreamingServer {
public:
    PrivateStreamingServer() {
        char folder[] = "/tmp/tavrolan-rtmp-XXXXXX";
        folder_ = mkdtemp(folder);
        port_ = UnusedLoopbackPort();
        std::ofstream conf(folder_ + "/nginx.conf");
        conf << "load_module " << kRtmpModule << ";\n"
             << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "pid " << folder_ << "/nginx.pid;\nerror_log " << folder_ << "/error.log warn;\n"
             << "events { worker_connections 32; }\n"
             << "rtmp { server { listen 127.0.0.1:" << port_ << ";\n"
             << "  application PP_User { live on; idle_streams off; }\n"
             << "  application Phone { live on; idle_streams off; }\n"
             << "  application vod { play " << folder_ << "; } } }\n";
        conf.close();
        pid_ = Spawn(
            {"nginx", "-p", folder_, "-e", folder_ + "/error.log", "-c", folder_ + "/nginx.conf"});
        for (int i = 0; i < 200 && !PortOpen(port_); ++i) std::this_thread::sleep_for(10ms);
    }
    ~PrivateStreamingServer() {
        Stop(publisher_);
        Stop(pid_);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    bool Running() const { return PortOpen(port_); }
    std::string Address(const std::string& app, const std::string& stream) const {
        return "rtmp://127.0.0.1:" + std::to_string(port_) + "/" + app + "/" + stream;
    }
    // An on-demand file of pictures and sound with a key frame every half second.
    bool MakeOnDemandFile(const std::string& name, int seconds) const {
        return MakeFile(name, seconds, "ultrafast", "12");
    }
    // The same with B-frames and a key frame every second, as the archives are made: each
    // picture's time runs ahead of its sending time.
    bool MakeOnDemandFileWithBFrames(const std::string& name, int seconds) const {
        return MakeFile(name, seconds, "veryfast", "24");
    }
    std::string OnDemandAddress(const std::string& name) const {
        return "rtmp://127.0.0.1:" + std::to_string(port_) + "/vod/mp4:" + name;
    }
    // A live stream with a key frame every second, 20 s long.
    void Publish(const std::string& address) {
        publisher_ = Spawn({"ffmpeg",    "-hide_banner",
                            "-loglevel", "error",
                            "-nostdin",  "-re",
                            "-f",        "lavfi",
                            "-i",        "testsrc=size=160x120:rate=25:duration=20",
                            "-f",        "lavfi",
                            "-i",        "sine=frequency=440:sample_rate=44100:duration=20",
                            "-c:v",      "libx264",
                            "-preset",   "ultrafast",
                            "-g",        "25",
                            "-pix_fmt",  "yuv420p",
                            "-c:a",      "aac",
                            "-f",        "flv",
                            address});
    }

private:
    // x264's ultrafast preset makes no B-frames; veryfast does.
    bool MakeFile(const std::string& name, int seconds, const std::string& preset,
                  const std::string& keyFrameInterval) const {
        const std::string d = std::to_string(seconds);
        const pid_t pid = Spawn({"ffmpeg",    "-hide_banner",
                                 "-loglevel", "error",
                                 "-nostdin",  "-y",
                                 "-f",        "lavfi",
                                 "-i",        "testsrc=size=160x120:rate=24:duration=" + d,
                                 "-f",        "lavfi",
                                 "-i",        "sine=frequency=440:sample_rate=44100:duration=" + d,
                                 "-c:v",      "libx264",
                                 "-preset",   preset,
                                 "-g",        keyFrameInterval,
                                 "-pix_fmt",  "yuv420p",
                                 "-c:a",      "aac",
                                 "-movflags", "+faststart",
                                 "-shortest", folder_ + "/" + name});
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    pid_t publisher_ = -1;
};

class LiveInputTest : public testing::Test {
protected:
    void SetUp() override { UsePlatformUiDispatcher(); }
};

TEST_F(LiveInputTest, LiveRtmpStreamShowsPicturesAndHasNoDuration) {
    if (access(kRtmpModule, F_OK) != 0) GTEST_SKIP() << "libnginx-mod-rtmp is not installed";
    PrivateStreamingServer server;
    ASSERT_TRUE(server.Running());
    const std::string address = server.Address("PP_User", "PID_1");
    server.Publish(address);
    TAVPlayer player;
    CountingView view;
    player.RegisterView(&view);
    int started = 0;
    player.OnStart = [&](TAVPlayer*) { ++started; };
    // The publisher needs a moment before the name exists.
    bool opened = false;
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        try {
            player.OpenMovie(address, false, true);
            opened = true;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(200ms);
        }
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(player.Infinite());
    EXPECT_LT(player.Duration(), 0);
    EXPECT_GE(player.VideoStreamIndex(), 0);
    EXPECT_GE(player.AudioStreamIndex(), 0);
    EXPECT_TRUE(PumpUntil([&] { return view.frames >= 5; }, 15000ms)) << view.frames;
    EXPECT_EQ(view.width, 160);
    EXPECT_EQ(view.height, 128);
    player.CloseMovie();
    player.UnRegisterView(&view);
    EXPECT_FALSE(player.Playing());
}

// A paused on-demand stream is paused at the server too, which then sends nothing: a seek made
// while paused, or between a pause and a play, must still lead to pictures once playing again.
TEST_F(LiveInputTest, OnDemandRtmpPlaysOnAfterASeekMadeWhilePaused) {
    if (access(kRtmpModule, F_OK) != 0) GTEST_SKIP() << "libnginx-mod-rtmp is not installed";
    PrivateStreamingServer server;
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(server.MakeOnDemandFile("ten.mp4", 10));
    TAVPlayer player;
    CountingView view;
    player.RegisterView(&view);
    player.OpenMovie(server.OnDemandAddress("ten.mp4"), false, true);
    ASSERT_TRUE(PumpUntil([&] { return player.Position() > 0.5; }, 10000ms));

    // Paused long enough for the server to stop and the queues to run dry after the seek.
    player.Pause();
    PumpUntil([] { return false; }, 500ms);
    player.SetPosition(5.0);
    PumpUntil([] { return false; }, 1500ms);
    const int framesWhilePaused = view.frames;
    player.Play();
    EXPECT_TRUE(PumpUntil(
        [&] { return view.frames > framesWhilePaused + 10 && player.Position() > 5.2; }, 10000ms))
        << "position " << player.Position() << ", frames " << view.frames - framesWhilePaused;

    // The screens' way of jumping while playing: pause, seek and play at once.
    for (const double target : {1.0, 7.0}) {
        player.Pause();
        player.SetPosition(target);
        player.Play();
        const int before = view.frames;
        EXPECT_TRUE(PumpUntil(
            [&] { return view.frames > before + 10 && std::abs(player.Position() - target) < 2.0; },
            10000ms))
            << "to " << target << ": position " << player.Position();
    }

    player.CloseMovie();
    player.UnRegisterView(&view);
}

// The server sends an on-demand file faster than it plays and says so ("NetStream.Play.Stop")
// once all of it went out: a seek back made after that, near the end or once the file has ended,
// must land where asked and play on from there.
TEST_F(LiveInputTest, OnDemandRtmpSeekBackAfterTheServerSentAllOfTheFilePlaysFromThere) {
    if (access(kRtmpModule, F_OK) != 0) GTEST_SKIP() << "libnginx-mod-rtmp is not installed";
    PrivateStreamingServer server;
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(server.MakeOnDemandFile("four.mp4", 4));
    struct Case {
        const char* name;
        bool toTheEnd;  // else to within the last second
    };
    for (const Case& c : {Case{"near the end", false}, Case{"after the end", true}}) {
        SCOPED_TRACE(c.name);
        TAVPlayer player;
        CountingView view;
        player.RegisterView(&view);
        int finished = 0;
        player.OnPlaybackFinished = [&](TAVPlayer*) { ++finished; };
        player.OpenMovie(server.OnDemandAddress("four.mp4"), false, true);
        // Twice: the second seek comes after the server answered the first one with all of the
        // rest.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const int finishedBefore = finished;
            const bool there = c.toTheEnd
                                   ? PumpUntil([&] { return finished > finishedBefore; }, 20000ms)
                                   : PumpUntil([&] { return player.Position() > 3.1; }, 20000ms);
            if (!there) {
                ADD_FAILURE() << "never got there: position " << player.Position();
                break;
            }
            player.SetPosition(1.0);
            // The position goes back to the target first, then on from it, with pictures.
            EXPECT_TRUE(PumpUntil([&] { return player.Position() < 2.0; }, 10000ms))
                << "position " << player.Position();
            const int before = view.frames;
            EXPECT_TRUE(PumpUntil(
                [&] { return view.frames > before + 10 && player.Position() > 1.5; }, 10000ms))
                << "position " << player.Position() << ", frames " << view.frames - before;
        }
        player.CloseMovie();
        player.UnRegisterView(&view);
    }
}

TEST_F(LiveInputTest, UnpublishedRtmpNameFailsTheOpen) {
    if (access(kRtmpModule, F_OK) != 0) GTEST_SKIP() << "libnginx-mod-rtmp is not installed";
    PrivateStreamingServer server;
    ASSERT_TRUE(server.Running());
    TAVPlayer player;
    player.SetTimeout(5);
    EXPECT_THROW(player.OpenMovie(server.Address("Phone", "PID_404"), false, true),
                 std::runtime_error);
    EXPECT_FALSE(player.Playing());
}

// Sends an HTTP answer announcing the whole file, then only its first half, then nothing.
class HalfSendingServer {
public:
    explicit HalfSendingServer(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        body_ = bytes.str();
        fd_ = testsupport::ListenOnLoopback(4, port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HalfSendingServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    void Serve() {
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        std::string request;
        char c;
        while (request.find("\r\n\r\n") == std::string::npos && read(client, &c, 1) == 1)
            request += c;
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: " +
                                 std::to_string(body_.size()) + "\r\n\r\n";
        const std::string half = body_.substr(0, (body_.size() / 2 / 188) * 188);
        send(client, head.data(), head.size(), MSG_NOSIGNAL);
        send(client, half.data(), half.size(), MSG_NOSIGNAL);
        while (!stop_) std::this_thread::sleep_for(10ms);
        close(client);
    }

    std::string body_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(LiveInputTest, ReadStalledByTheServerIsInterrupted) {
    HalfSendingServer server(playertest::MediaPath("cut.ts"));
    TAVPlayer player;
    player.SetTimeout(1);
    player.Options() = {"analyzeduration=100000", "probesize=32768"};
    player.OpenMovie("http://127.0.0.1:" + std::to_string(server.port()) + "/cut.ts", false, true);
    ASSERT_TRUE(player.Playing());
    // Once the read was interrupted the read thread only waits for the close: no read runs.
    int idleSamples = 0;
    EXPECT_TRUE(PumpUntil(
        [&] {
            idleSamples = TAVPlayerProbe::ReadStartedAt(player) == 0 ? idleSamples + 1 : 0;
            return idleSamples >= 150;  // some 300 ms without a read
        },
        15000ms));
    player.CloseMovie();
    EXPECT_FALSE(player.Playing());
}

TEST_F(LiveInputTest, SoundPlaysToTheEndWhenTheVideoGraphCannotBeBuilt) {
    TAVPlayer player;
    player.SetVideoFilters("this is not a filter");
    int finished = 0;
    player.OnPlaybackFinished = [&](TAVPlayer*) { ++finished; };
    player.OpenMovie(playertest::MediaPath("av.mp4"), false, true);
    EXPECT_TRUE(PumpUntil([&] { return finished > 0; }, 15000ms));
    player.CloseMovie();
    EXPECT_EQ(finished, 1);
}

}  // namespace

namespace {

// A highlight stores the position a seek landed at and plays from it later: over RTMP, where a
// picture's time runs ahead of its sending time, the seek to that position shows the same picture
// again, not the next key frame's.
TEST_F(LiveInputTest, OnDemandRtmpSeekToWhereASeekLandedShowsThatPictureAgain) {
    if (access(kRtmpModule, F_OK) != 0) GTEST_SKIP() << "libnginx-mod-rtmp is not installed";
    PrivateStreamingServer server;
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(server.MakeOnDemandFileWithBFrames("bframes.mp4", 10));
    TAVPlayer player;
    StampingView view;
    player.RegisterView(&view);
    player.OpenMovie(server.OnDemandAddress("bframes.mp4"), false, true);
    ASSERT_TRUE(PumpUntil([&] { return player.Position() > 0.5; }, 10000ms));
    // The first picture shown after pausing, seeking to `target` and playing.
    const auto firstAfterSeekTo = [&](double target) -> std::int64_t {
        player.Pause();
        PumpUntil([] { return false; }, 300ms);
        const std::size_t before = view.Count();
        player.SetPosition(target);
        player.Play();
        if (!PumpUntil([&] { return view.Count() > before; }, 10000ms)) return -1;
        return view.At(before);
    };
    const std::int64_t landed = firstAfterSeekTo(5.0);
    ASSERT_GE(landed, 4900);
    ASSERT_TRUE(PumpUntil([&] { return player.Position() > landed / 1000.0 + 0.5; }, 10000ms));
    EXPECT_EQ(firstAfterSeekTo(landed / 1000.0), landed);  // the FLV stamps are milliseconds
    player.CloseMovie();
    player.UnRegisterView(&view);
}

}  // namespace
