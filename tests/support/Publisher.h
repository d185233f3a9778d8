#pragma once
// A live test stream: ffmpeg publishes a lavfi picture (and a tone) in real time to an RTMP
// address on loopback until the object goes; ready once the stream can be read back. The
// publisher is ended by its own process id, never by name.

#include "platform/os/Process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class Publisher {
public:
    // picture: a lavfi video source, e.g. "testsrc=size=320x240:rate=25" or "color=c=red:size=320x240".
    // keyFrameEvery: frames between key frames (a player starts at a key frame).
    explicit Publisher(std::string address, std::string picture = "testsrc=size=320x240:rate=25",
                       int keyFrameEvery = 12)
        : address_(std::move(address)) {
        pid_ = platform::os::StartProcess(
            "/usr/bin/ffmpeg",
            {"-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=44100", "-t", "600", "-c:v", "libx264", "-preset", "ultrafast",
             "-tune", "zerolatency", "-pix_fmt", "yuv420p", "-g", std::to_string(keyFrameEvery), "-c:a", "aac",
             "-b:a", "64k", "-f", "flv", address_},
            false);
    }
    ~Publisher() { Stop(); }
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    const std::string& Address() const { return address_; }

    // True once a reader gets a video frame from the stream, false when the time is up or the
    // publisher ended.
    bool WaitReady(std::chrono::milliseconds limit = std::chrono::seconds(15)) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!Running()) return false;
            const int status = platform::os::StartProcess(
                "/usr/bin/ffprobe",
                {"-v", "quiet", "-rw_timeout", "3000000", "-select_streams", "v:0", "-show_entries",
                 "frame=width", "-read_intervals", "%+#1", "-o", "/dev/null", address_},
                true);
            if (status == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 300 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = 0;
    }

private:
    // Reaps the publisher when it has ended, so that Stop never signals a process id reused since.
    bool Running() const {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) != 0) pid_ = 0;
        return pid_ > 0;
    }

    std::string address_;
    mutable int pid_ = 0;
};

} // namespace testsupport
