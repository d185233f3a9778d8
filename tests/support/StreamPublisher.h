#pragma once
// Test support for the streaming server (nginx-rtmp on loopback, started by services/start.sh):
// where it is, a live test stream published by ffmpeg, and ffprobe readings of streams and files.
//
//   testsupport::StreamingServerInfo server = testsupport::StreamingServer();
//   if (!server.Available()) GTEST_SKIP() << "no streaming server";
//   testsupport::StreamPublisher publisher(testsupport::RtmpUrl(server.rtmpPorts[0], "PP_User",
//   "PID_42")); ASSERT_TRUE(publisher.WaitUntilPublished());   // listed as publishing by rtmp_stat
//   ... open rtmp://127.0.0.1:1935/PP_User/PID_42 ...
//   // the publisher is killed by its pid when it goes out of scope (and dies with the test)

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The [Streaming] note, the archive-list address and the recording-control login that
// services/start.sh wrote to the settings file.
struct StreamingServerInfo {
    std::vector<int> rtmpPorts;    // every port carries PP_User, Phone and vod
    std::string statUrl;           // rtmp_stat (XML), loopback only
    std::string vodFolder;         // files played as rtmp://host:port/vod/_definst_/mp4:<name>
    std::string listsFolder;       // <prodid>/<event>/<rnd>, served by /dir_list.php
    std::string recordingsFolder;  // Phone's recordings, PID_n_<start>.flv
    std::string accessLog;         // nginx's access log (one line per HTTP request)
    std::string archiveListUrl;    // http://127.0.0.1:8080
    std::string recordingPort;     // 8086
    std::string recordingUser;
    std::string recordingPassword;
    bool Available() const { return !rtmpPorts.empty() && !statUrl.empty(); }
};
StreamingServerInfo StreamingServer();

// "rtmp://127.0.0.1:<port>/<app>/<stream>"
std::string RtmpUrl(int port, const std::string& app, const std::string& stream);

// True when rtmp_stat lists <app>/<stream> as publishing and describes its video.
bool IsPublished(const std::string& statUrl, const std::string& app, const std::string& stream);

// A live stream published to an rtmp:// address by ffmpeg: moving test pictures (testsrc2, turned
// by `hue` degrees so two publishers differ) with a sine tone, H.264 and AAC, at real-time pace.
class StreamPublisher {
public:
    struct Options {
        int width = 320;
        int height = 240;
        int frameRate = 24;
        int keyFrameInterval = 12;  // frames: half a second at 24 frames per second
        int seconds = 120;          // ends by itself after this long
        int hue = 0;
        int toneHz = 440;
    };
    explicit StreamPublisher(std::string url);
    StreamPublisher(std::string url, Options options);
    ~StreamPublisher();  // Stop()
    StreamPublisher(const StreamPublisher&) = delete;
    StreamPublisher& operator=(const StreamPublisher&) = delete;

    // Polls rtmp_stat until the stream is published; false when `timeout` passes first or the
    // publisher ended.
    bool WaitUntilPublished(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool Running() const;
    // Ends the publisher by its pid (SIGTERM, SIGKILL after a second) and reaps it.
    void Stop();
    pid_t Pid() const { return pid_; }
    const std::string& Url() const { return url_; }

private:
    std::string url_;
    std::string app_;
    std::string stream_;
    std::string statUrl_;
    mutable pid_t pid_ = -1;  // -1 once ended and reaped
};

// What ffprobe reads of the first video stream of an address or a file.
struct VideoProbe {
    bool ok = false;  // ffprobe ended in time with a video stream
    int width = 0;
    int height = 0;
    int frames = 0;       // video frames decoded (live addresses: read the first one only)
    double duration = 0;  // seconds of the container (files), 0 when unknown
    std::string error;    // ffprobe's message, or "timed out"
};
// Reads the first video frame of a live address or the whole of a file; ended after `timeout`.
VideoProbe ProbeVideo(const std::string& urlOrFile, std::chrono::milliseconds timeout,
                      bool firstFrameOnly = true);

// The server's recordings of `stream` in `folder` ("<stream>_<start>.flv").
std::vector<std::filesystem::path> RecordingsOf(const std::string& folder,
                                                const std::string& stream);
// The size of a file; 0 when it cannot be read.
std::uintmax_t SizeOf(const std::filesystem::path& file);

// A recording just started: the files found for its stream, and the size of the first when first
// seen and when seen again, 100 ms apart, for at most three seconds until it grows.
struct RecordingGrowth {
    std::vector<std::filesystem::path> files;
    std::uintmax_t first = 0;
    std::uintmax_t grown = 0;
};
RecordingGrowth WatchRecording(const std::string& folder, const std::string& stream);

// Runs a program (argument vector, no shell) with its output captured, killed after `timeout`.
// Returns the exit status (-1 when it was killed for the time-out).
int RunCaptured(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                std::string& output);

}  // namespace testsupport
