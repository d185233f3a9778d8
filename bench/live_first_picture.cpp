// A row click of the live screen up to the first picture handed to its view, against ffprobe
// reading the first video frame of the same stream; 7 runs of each, alternately, on a test
// stream published on the local server with a key frame every 0.5 s. Creates a scratch database
// on the local server. Prints both medians and their ratio.

#include "bench/BenchProgram.h"
#include "bench/ClientBench.h"
#include "bench/Median.h"
#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/TimingLog.h"
#include "client/video/LiveFrmU.h"
#include "platform/os/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/LayoutGrid.h"
#include "tests/support/StreamPublisher.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/client/TempUserFolders.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The default only stands until main has read --runs. The lambda given to RunClientBench captures
// nothing, so the count reaches its loop and its report through this variable.
int timedRuns = 7;

double Ms(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The click, then the event loop until the player hands its first picture over.
double RowClickToFirstPicture() {
    bool shown = false;
    // The handler writes to a local of this function by reference, so it has to be taken off
    // before the function returns.
    LiveFrm->MediaPlayer->OnVideoDisplay = [&](TAVPlayer*, AVFrame*) { shown = true; };
    const auto start = Clock::now();
    LiveFrm->StreamsGrid->ClickRow(0);
    // The limit counts from the click, so time spent inside ClickRow itself uses up part of the 20
    // s.
    const auto limit = start + std::chrono::seconds(20);
    while (!shown && Clock::now() < limit) platform::ui::Application::ProcessMessages();
    // Read before the player is closed, so that the cost of CloseMovie stays out of the result.
    const double ms = Ms(start);
    LiveFrm->MediaPlayer->OnVideoDisplay = nullptr;
    LiveFrm->MediaPlayer->CloseMovie();
    // Thrown only after the handler is off and the movie closed, so a run without a picture leaves
    // neither behind.
    if (!shown) throw std::runtime_error("no picture within 20 s");
    return ms;
}

// The clock also covers starting the ffprobe process, while the click is timed in a program
// already running. The interval "%+#1" ends the reading after one packet instead of following the
// live stream.
double FfprobeFirstFrame(const std::string& address) {
    const auto start = Clock::now();
    const int status =
        platform::os::StartProcess("/usr/bin/ffprobe",
                                   {"-v", "error", "-select_streams", "v:0", "-show_frames",
                                    "-read_intervals", "%+#1", "-o", "/dev/null", address},
                                   true);
    const double ms = Ms(start);
    // A failed probe ends the benchmark, as its short time would otherwise pull the median down.
    if (status != 0) throw std::runtime_error("ffprobe failed");
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    TBenchArguments args("bench_live_first_picture",
                         "The live screen's row click to the first picture against ffprobe's "
                         "first frame of the same live stream on the local streaming server.",
                         {{"--runs", "N", "runs of each (7; 1 in the short form)"}});
    args.Parse(argc, argv);
    RequireServers("bench_live_first_picture");
    timedRuns = args.Int("--runs", 7, 1);
    return RunClientBench(argc, argv, [] {
        // The process id keeps the numbers of benchmarks running side by side apart: process
        // 123456 gives producer 7123456 and the stream name PID_7123456.
        const int producer = 7100000 + static_cast<int>(getpid() % 100000);
        const testsupport::StreamingServerInfo server = testsupport::StreamingServer();
        if (!server.Available()) throw std::runtime_error("no streaming server in the settings");
        const int port = server.rtmpPorts[0];
        const std::string address =
            testsupport::RtmpUrl(port, "PP_User", "PID_" + std::to_string(producer));
        testsupport::StreamPublisher::Options options;
        options.width = 480;
        options.height = 270;
        options.frameRate = 24;
        options.keyFrameInterval = 12;  // half a second
        // The stream has to outlast the database setup and all the runs, so a large --runs must
        // still fit into these ten minutes.
        options.seconds = 600;
        testsupport::StreamPublisher publisher(address, options);
        if (!publisher.WaitUntilPublished())
            throw std::runtime_error("the test stream did not start");

        const platform::db::ConnectionParams db = testsupport::FreshDatabaseParams("bench_live");
        {
            platform::db::Connection connection(testsupport::OwnerParams(db));
            connection.Open();
            // Two rows, so that showing the screen opens nothing and each run starts at a click.
            connection.ExecuteImmediate(
                "insert into wEvents (ProducerID, Association, Event, EName, Broadcast, Schedule)"
                " values (" +
                std::to_string(producer) + ", 'BENCH', 1, 'Bench', TRUE, TRUE)");
            // This row refers back to the first one: its TPID and TEvent hold that row's
            // ProducerID and Event, while its own ProducerID is one higher.
            connection.ExecuteImmediate(
                "insert into wEvents (ProducerID, Association, Event, EName, TPID, TEvent)"
                " values (" +
                std::to_string(producer + 1) + ", 'ME', 0, 'Viewer', " + std::to_string(producer) +
                ", 1)");
        }
        StartDataModule(testsupport::SettingsFor(db));
        // Set before the form is created and shown, so that whatever the form reads then is
        // already this producer, event and port.
        AppObj->ProducerID = producer;
        AppObj->Event = 1;
        AppObj->Media_Host = "127.0.0.1";
        AppObj->Media_Port = port;
        platform::ui::CreateForm(LiveFrm);
        LiveFrm->Show();

        std::vector<double> client;
        std::vector<double> probe;
        // Taking turns spreads a change in the machine's load over both series. The client's movie
        // is closed before ffprobe starts, so the two do not compete.
        for (int i = 0; i < timedRuns; ++i) {
            client.push_back(RowClickToFirstPicture());
            probe.push_back(FfprobeFirstFrame(address));
        }
        const double c = Median(client);
        const double p = Median(probe);
        std::printf(
            "first picture of a live stream (480x270, 24 fps, key frame every 0.5 s), median of %d "
            "runs\n",
            timedRuns);
        std::printf("  live screen, row click to first picture: %8.1f ms\n", c);
        std::printf("  ffprobe, first video frame:              %8.1f ms\n", p);
        // Below 1 the live screen is faster; 300 ms against 240 ms gives 1.25. The target is only
        // printed and nothing here fails when it is missed.
        std::printf("  ratio:                                   %8.2f (target <= 1.5)\n", c / p);

        // The form goes before the data module ends, and the global pointer is cleared so that it
        // does not dangle. The publisher lives until the lambda returns.
        delete LiveFrm;
        LiveFrm = nullptr;
        EndDataModule();
    });
}
