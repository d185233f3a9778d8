// A long evening in one player: CYCLES times open, play 2 s and close, taking in turn a file, a
// live RTMP stream and an archive played from the streaming server's vod application; then the
// live stream kept open for LIVE minutes. Resident memory and open descriptors are printed every
// so many cycles and every minute of the live part; the growth counts from the tenth cycle, once
// the libraries' one-time allocations are made.
//
// Usage: long_evening FILE [--cycles N] [--live-minutes M] [--play-ms MS] [--short] [--help]
// Needs the local servers (services/start.sh): the live stream is published by ffmpeg to PP_User
// and the archive is FILE copied into the vod folder.

#include "bench/BenchProgram.h"
#include "bench/CountingView.h"
#include "client/player/engine/AVPlayer.h"
#include "client/player/view/AVView.h"
#include "tests/support/StreamPublisher.h"

#include <QApplication>
#include <QElapsedTimer>

#include <dirent.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// What the program's allocations hold (in use, heap and mapped): growth here and not in the
// allocator's arenas is a leak; resident growth without it is the allocator's.
double AllocatedMb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double ResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count - 1;  // the listing's own
}

// Lets the player's hand-offs through for `ms`.
void Spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Sample {
    double rssMb;
    int descriptors;
    double allocatedMb;
};

Sample Take() {
    return {ResidentMb(), OpenDescriptors(), AllocatedMb()};
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    TBenchArguments args(
        "long_evening FILE",
        "A long evening in one player: open, play and close a file, a live "
        "stream and an archive from the local streaming server in turn, then the "
        "live stream kept open; resident memory and open descriptors.",
        {{"--cycles", "N", "open-play-close cycles (300; 3 in the short form)"},
         {"--live-minutes", "M", "minutes of the live stream after them (0)"},
         {"--play-ms", "MS", "playing time per cycle (2000; 500 in the short form)"}});
    args.Parse(argc, argv, 0, 1);
    RequireServers("long_evening");
    if (args.Positional().empty()) args.Refuse("no FILE given");
    const std::string file = args.Positional().front();
    const int cycles = args.Int("--cycles", 300, 3);
    const int liveMinutes = args.Int("--live-minutes", 0, 0);
    const int playMs = args.Int("--play-ms", 2000, 500);
    try {
        const testsupport::StreamingServerInfo server = testsupport::StreamingServer();
        if (!server.Available())
            throw std::runtime_error("no streaming server: run services/start.sh");
        const std::string archiveName = "long-evening.mp4";
        std::filesystem::copy_file(file, std::filesystem::path(server.vodFolder) / archiveName,
                                   std::filesystem::copy_options::overwrite_existing);
        testsupport::StreamPublisher::Options live;
        live.width = 640;
        live.height = 360;
        live.frameRate = 24;
        live.keyFrameInterval = 24;
        live.seconds = cycles * (playMs + 1000) / 1000 + liveMinutes * 60 + 120;
        testsupport::StreamPublisher publisher(
            testsupport::RtmpUrl(server.rtmpPorts[0], "PP_User", "long_evening"), live);
        if (!publisher.WaitUntilPublished(std::chrono::seconds(20)))
            throw std::runtime_error("the live stream was not published");
        const std::vector<std::pair<const char*, std::string>> sources = {
            {"file", file},
            {"live", publisher.Url()},
            {"archive",
             testsupport::RtmpUrl(server.rtmpPorts[0], "vod", "_definst_/mp4:" + archiveName)},
        };

        CountingView view;
        TAVPlayer player;
        const long& pictures = view.pictures;
        view.SetConvertToPaintedSize(true);  // as the client's screens take them
        view.resize(1280, 720);
        view.SetPlayer(&player);
        view.show();

        std::printf("long evening: %d cycles of open, play %d ms, close (file, live, archive)\n",
                    cycles, playMs);
        std::printf("load average before: %s\n",
                    [] {
                        std::ifstream f("/proc/loadavg");
                        std::string a, b, c;
                        f >> a >> b >> c;
                        return a + " " + b + " " + c;
                    }()
                        .c_str());
        std::printf("%7s %8s %12s %13s %12s %9s\n", "cycle", "source", "resident MB",
                    "allocated MB", "descriptors", "pictures");
        Sample base{};
        int failures = 0;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            const auto& [name, address] = sources[static_cast<size_t>(cycle - 1) % sources.size()];
            const long before = pictures;
            try {
                player.OpenMovie(address, false, true);
                Spin(playMs);
            } catch (const std::exception& e) {
                ++failures;
                std::fprintf(stderr, "cycle %d (%s): %s\n", cycle, name, e.what());
            }
            player.CloseMovie();
            Spin(50);
            if (pictures == before) ++failures;
            const Sample now = Take();
            if (cycle == 10) base = now;
            if (cycle <= 3 || cycle % 30 == 0 || cycle == cycles)
                std::printf("%7d %8s %12.1f %13.1f %12d %9ld\n", cycle, name, now.rssMb,
                            now.allocatedMb, now.descriptors, pictures - before);
        }
        const Sample afterCycles = Take();
        std::printf(
            "after the cycles: resident %+.1f MB, allocated %+.1f MB, descriptors %+d since cycle "
            "10; %d cycles without a picture or with an error\n",
            afterCycles.rssMb - base.rssMb, afterCycles.allocatedMb - base.allocatedMb,
            afterCycles.descriptors - base.descriptors, failures);
        if (liveMinutes > 0) {
            player.OpenMovie(publisher.Url(), false, true);
            Spin(10000);
            const Sample liveBase = Take();
            for (int minute = 1; minute <= liveMinutes; ++minute) {
                Spin(60000);
                const Sample now = Take();
                std::printf(
                    "live minute %3d: resident %.1f MB, allocated %.1f MB, descriptors %d, "
                    "pictures %ld\n",
                    minute, now.rssMb, now.allocatedMb, now.descriptors, pictures);
            }
            const Sample end = Take();
            std::printf(
                "live for %d minutes: resident %+.1f MB, allocated %+.1f MB, descriptors %+d "
                "since its first 10 s\n",
                liveMinutes, end.rssMb - liveBase.rssMb, end.allocatedMb - liveBase.allocatedMb,
                end.descriptors - liveBase.descriptors);
            player.CloseMovie();
        }
        std::printf("load average after: %s\n",
                    [] {
                        std::ifstream f("/proc/loadavg");
                        std::string a, b, c;
                        f >> a >> b >> c;
                        return a + " " + b + " " + c;
                    }()
                        .c_str());
        view.SetPlayer(nullptr);
        std::filesystem::remove(std::filesystem::path(server.vodFolder) / archiveName);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
