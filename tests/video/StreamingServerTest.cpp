// The streaming server as the video screens use it, on the running local nginx: live streams on
// every media port and application, on-demand files by name, the archive lists, and the recording
// control of a user's own stream behind its login.

#include "platform/net/HttpClient.h"
#include "tests/support/StreamPublisher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ProbeVideo;
using testsupport::RtmpUrl;
using testsupport::StreamPublisher;

// Names no other test run uses at the same time on the shared server.
int UniqueNumber() {
    return 7000000 + static_cast<int>(::getpid() % 1000000);
}
std::string UniqueName(const std::string& what) {
    return "T" + std::to_string(UniqueNumber()) + "_" + what;
}

class StreamingServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = testsupport::StreamingServer();
        if (!server.Available())
            GTEST_SKIP() << "no streaming server in the settings file; run services/start.sh";
    }
    testsupport::StreamingServerInfo server;
};

TEST_F(StreamingServerTest, EveryMediaPortCarriesBothLiveApplications) {
    struct Case {
        int port;
        std::string app;
        std::string name;
        int width;
    };
    std::vector<Case> cases;
    for (const int port : server.rtmpPorts) {
        for (const std::string app : {"PP_User", "Phone"}) {
            // Each stream its own picture width, so a reading cannot be another case's stream.
            const int width = 160 + 16 * static_cast<int>(cases.size());
            cases.push_back({port, app, UniqueName("live" + std::to_string(cases.size())), width});
        }
    }
    std::vector<std::unique_ptr<StreamPublisher>> publishers;
    for (const Case& c : cases) {
        StreamPublisher::Options options;
        options.width = c.width;
        options.height = 96;
        options.seconds = 30;
        publishers.push_back(
            std::make_unique<StreamPublisher>(RtmpUrl(c.port, c.app, c.name), options));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.app + " on " + std::to_string(c.port));
        ASSERT_TRUE(publishers[i]->WaitUntilPublished());
        // Read on the next port: the ports share the applications.
        const int other = server.rtmpPorts[(i / 2 + 1) % server.rtmpPorts.size()];
        const auto probe = ProbeVideo(RtmpUrl(other, c.app, c.name), 10s);
        EXPECT_TRUE(probe.ok) << probe.error;
        EXPECT_EQ(probe.width, c.width);
        EXPECT_EQ(probe.height, 96);
        EXPECT_GE(probe.frames, 1);
    }
}

TEST_F(StreamingServerTest, AnUnpublishedNameFailsAtOnceInsteadOfWaiting) {
    for (const int port : server.rtmpPorts) {
        for (const std::string app : {"PP_User", "Phone"}) {
            SCOPED_TRACE(app + " on " + std::to_string(port));
            // A server that waited for a publisher would hold the probe to its time-out; the
            // time-out is long enough for ffprobe itself to start on a busy machine.
            const auto probe = ProbeVideo(RtmpUrl(port, app, UniqueName("nobody")), 10s);
            EXPECT_FALSE(probe.ok);
            EXPECT_NE(probe.error, "timed out");
        }
    }
}

TEST_F(StreamingServerTest, OnDemandFilesPlayByNameAndTakeNoPublisher) {
    const std::string name = UniqueName("clip") + ".mp4";
    const fs::path file = fs::path(server.vodFolder) / name;
    std::string output;
    const int made = testsupport::RunCaptured({"ffmpeg",
                                               "-nostdin",
                                               "-loglevel",
                                               "error",
                                               "-y",
                                               "-f",
                                               "lavfi",
                                               "-i",
                                               "testsrc2=size=192x108:rate=24:duration=2",
                                               "-f",
                                               "lavfi",
                                               "-i",
                                               "sine=duration=2",
                                               "-c:v",
                                               "libx264",
                                               "-preset",
                                               "ultrafast",
                                               "-pix_fmt",
                                               "yuv420p",
                                               "-c:a",
                                               "aac",
                                               "-movflags",
                                               "+faststart",
                                               file.string()},
                                              30s, output);
    if (made != 0)
        GTEST_SKIP() << "cannot write a test file into " << server.vodFolder << ": " << output;
    const int port = server.rtmpPorts.back();
    const auto probe = ProbeVideo(RtmpUrl(port, "vod", "_definst_/mp4:" + name), 10s);
    EXPECT_TRUE(probe.ok) << probe.error;
    EXPECT_EQ(probe.width, 192);
    EXPECT_EQ(probe.height, 108);
    const auto missing =
        ProbeVideo(RtmpUrl(port, "vod", "_definst_/mp4:" + UniqueName("missing") + ".mp4"), 10s);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error, "timed out");

    StreamPublisher::Options options;
    options.seconds = 5;
    StreamPublisher intruder(RtmpUrl(port, "vod", UniqueName("published")), options);
    EXPECT_FALSE(intruder.WaitUntilPublished(4s));
    fs::remove(file);
}

// The archive lists: the stored bytes for a well-formed request, 400 for anything that is not a
// decimal number or a plain folder token, 404 for what is not stored.
TEST_F(StreamingServerTest, ArchiveListsAreServedByteForByteAndOnlyForPlainNames) {
    const std::string prod = std::to_string(UniqueNumber());
    const fs::path folder = fs::path(server.listsFolder) / prod / "7";
    std::error_code made;
    fs::create_directories(folder, made);
    const std::string body = "clip one.mp4|clip_2.mp4|";
    {
        std::ofstream out(folder / "r_1-A", std::ios::binary);
        out << body;
        if (!out) GTEST_SKIP() << "cannot write a list into " << server.listsFolder;
    }
    struct Case {
        std::string query;
        long status;
    };
    const Case cases[] = {
        {"prodid=" + prod + "&event=7&rnd=r_1-A", 200},
        {"prodid=" + prod + "&event=7&rnd=r_1-A&extra=1", 200},
        {"prodid=" + prod + "&event=7&rnd=unknown", 404},
        {"prodid=" + prod + "&event=8&rnd=r_1-A", 404},
        {"prodid=" + prod + "&event=7&rnd=../x", 400},
        {"prodid=" + prod + "&event=7&rnd=..%2Fr_1-A", 400},
        {"prodid=" + prod + "&event=7&rnd=.", 400},
        {"prodid=" + prod + "&event=7&rnd=", 400},
        {"prodid=" + prod + "&event=7", 400},
        {"prodid=-" + prod + "&event=7&rnd=r_1-A", 400},
        {"prodid=0x1F&event=7&rnd=r_1-A", 400},
        {"prodid=" + prod + "&event=7.0&rnd=r_1-A", 400},
        {"prodid=" + prod + "&event=%37&rnd=r_1-A", 400},
        {"event=7&rnd=r_1-A", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        platform::net::HttpClient http;
        std::string got;
        try {
            const auto bytes = http.Get(server.archiveListUrl + "/dir_list.php?" + c.query);
            got.assign(bytes.begin(), bytes.end());
        } catch (const platform::net::NetError&) {
        }
        EXPECT_EQ(http.LastStatus(), c.status);
        if (c.status == 200) {
            EXPECT_EQ(got, body);
        }
    }
    fs::remove_all(fs::path(server.listsFolder) / prod);
}

// One recording-control request as the client makes it; the status of the answer.
long RecordingControl(const testsupport::StreamingServerInfo& server, const std::string& query,
                      const std::string& user, const std::string& password) {
    platform::net::HttpSettings settings;
    settings.connectTimeoutSeconds = 5;
    settings.stallTimeoutSeconds = 5;
    settings.user = user;
    settings.password = password;
    platform::net::HttpClient http(settings);
    try {
        http.Get("http://127.0.0.1:" + server.recordingPort + "/livestreamrecord?" + query);
    } catch (const platform::net::NetError&) {
    }
    return http.LastStatus();
}

using testsupport::RecordingsOf;
using testsupport::SizeOf;

TEST_F(StreamingServerTest, RecordingControlRecordsTheNamedStreamOnlyWithTheLogin) {
    if (server.recordingUser.empty())
        GTEST_SKIP() << "no recording-control login in the settings file";
    const std::string user = server.recordingUser, password = server.recordingPassword;
    const std::string stream = "PID_" + std::to_string(UniqueNumber());
    const std::string idle = "PID_" + std::to_string(UniqueNumber() + 1);
    StreamPublisher::Options options;
    options.width = 320;
    options.height = 240;
    options.seconds = 60;
    StreamPublisher publisher(RtmpUrl(server.rtmpPorts.front(), "Phone", stream), options);
    ASSERT_TRUE(publisher.WaitUntilPublished());

    const std::string start =
        "&outputFile=${SourceStreamName}_${RecordingStartTime}_${SegmentNumber}.mp4"
        "&action=startRecording";
    struct Refused {
        std::string query;
        std::string user;
        std::string password;
        long status;
    };
    const Refused refused[] = {
        {"app=Phone&streamname=" + stream + start, user, password + "x", 401},
        {"app=Phone&streamname=" + stream + start, "", "", 401},
        {"app=Phone&streamname=" + stream + "&action=pauseRecording", user, password, 400},
        {"app=Phone&streamname=" + stream, user, password, 400},
        {"app=Phone&streamname=" + stream + "%26rec%3Drec2" + start, user, password, 400},
        {"app=Phone/x&streamname=" + stream + start, user, password, 400},
        // Only Phone's streams are recorded; another application is the caller's error.
        {"app=PP_User&streamname=" + stream + start, user, password, 400},
        {"app=vod&streamname=" + stream + start, user, password, 400},
        {"app=phone&streamname=" + stream + start, user, password, 400},
        // Nothing published under the name: done, nothing to record.
        {"app=Phone&streamname=" + idle + start, user, password, 204},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.query + " as " + r.user);
        EXPECT_EQ(RecordingControl(server, r.query, r.user, r.password), r.status);
    }
    EXPECT_TRUE(RecordingsOf(server.recordingsFolder, stream).empty());
    EXPECT_TRUE(RecordingsOf(server.recordingsFolder, idle).empty());

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RecordingControl(server, "app=Phone&streamname=" + stream + start, user, password),
              200);
    // Already recording: nothing more to do.
    EXPECT_EQ(RecordingControl(server, "app=Phone&streamname=" + stream + start, user, password),
              204);
    const auto [files, first, grown] = testsupport::WatchRecording(server.recordingsFolder, stream);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_GT(grown, first) << "the recording does not grow";
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(RecordingControl(server, "app=Phone&streamname=" + stream + "&action=stopRecording",
                               user, password),
              200);
    const double recorded =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(RecordingControl(server, "app=Phone&streamname=" + stream + "&action=stopRecording",
                               user, password),
              204);
    const auto stopped = SizeOf(files[0]);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(SizeOf(files[0]), stopped) << "the recording grows after the stop";

    const auto probe = ProbeVideo(files[0].string(), 20s, false);
    EXPECT_TRUE(probe.ok) << probe.error;
    EXPECT_EQ(probe.width, 320);
    EXPECT_EQ(probe.height, 240);
    EXPECT_GT(probe.duration, 1.5);
    EXPECT_LT(probe.duration, recorded + 1.0);
    for (const auto& file : files) fs::remove(file);
}

}  // namespace
