// Time from OpenMovie to the first picture in a view, against the same FFmpeg calls in this process
// (open, find the stream information, decode the first picture; target: at most 1.2 times that;
// on a live stream both open at the same moment, so that both wait for the same key frame)
// and, for what it is worth, `ffmpeg -i INPUT -frames:v 1 -f null -`, median of 10 each, the
// three taking turns; the longest CloseMovie of a playing movie; and, on a file, the largest
// total packet-queue size seen while it plays, with the peak RSS.
// Usage: bench_open_first_picture INPUT [INPUT...]   (files or rtmp:// addresses)
//   --keyframe-interval SECONDS: a live open is also held against that interval plus 0.3 s;
//   --runs N, --short, --help.
#include "bench/BenchProgram.h"
#include "bench/InProcessReference.h"
#include "bench/Median.h"
#include "client/player/engine/AVPlayer.h"
#include "client/player/view/UiDispatcher.h"
#include "tests/player/PlayerProbe.h"

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class FirstPictureView : public IAVView {
public:
    void DisplayFrame(AVFrame*) override {
        if (!seen) {
            seen = true;
            at = Clock::now();
        }
    }
    void SetVideoSize(int, int) override {}
    void ClearView(std::uint32_t) override {}
    void PlayerFreed(TAVPlayer*) override {}
    bool seen = false;
    Clock::time_point at;
};

double longestClose = 0;           // seconds, CloseMovie while playing (target under 0.5)
std::vector<double> openReturned;  // seconds OpenMovie took of each run, to tell it from the rest

// Runs the event loop until done() or the limit, asleep in it between events as the program's own
// loop is: a loop that spins would take a core from the player's threads. False on the limit.
template <class F>
bool ServeUntil(F done, Clock::time_point limit) {
    QTimer wake;  // to look at the limit now and then
    wake.start(10);
    while (!done()) {
        if (Clock::now() >= limit) return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Seconds to the first picture, or a negative value when none came within 20 s.
double OpenToFirstPicture(const std::string& input, int* peakQueueBytes) {
    TAVPlayer player;
    FirstPictureView view;
    player.RegisterView(&view);
    const auto began = Clock::now();
    try {
        player.OpenMovie(input, false, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        player.UnRegisterView(&view);
        return -1;
    }
    openReturned.push_back(std::chrono::duration<double>(Clock::now() - began).count());
    ServeUntil(
        [&] {
            const TAVPacketQueue* video = TAVPlayerProbe::Queue(player, AVMEDIA_TYPE_VIDEO);
            const TAVPacketQueue* audio = TAVPlayerProbe::Queue(player, AVMEDIA_TYPE_AUDIO);
            const TAVPacketQueue* subtitle = TAVPlayerProbe::Queue(player, AVMEDIA_TYPE_SUBTITLE);
            if (peakQueueBytes && video && audio) {
                *peakQueueBytes = std::max(*peakQueueBytes, video->Size() + audio->Size() +
                                                                (subtitle ? subtitle->Size() : 0));
            }
            return view.seen;
        },
        began + std::chrono::seconds(20));
    const double seconds = view.seen ? std::chrono::duration<double>(view.at - began).count() : -1;
    const auto closing = Clock::now();
    player.CloseMovie();
    longestClose =
        std::max(longestClose, std::chrono::duration<double>(Clock::now() - closing).count());
    player.UnRegisterView(&view);
    return seconds;
}

double FfmpegFirstPicture(const std::string& input) {
    const std::string command =
        "ffmpeg -nostdin -loglevel error -i '" + input + "' -frames:v 1 -f null - > /dev/null 2>&1";
    const auto began = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    return status == 0 ? seconds : -1;
}

// Plays a file for a few seconds and returns the largest total queue size seen.
int PeakQueueWhilePlaying(const std::string& input, int seconds) {
    TAVPlayer player;
    player.OpenMovie(input, false, true);
    int peak = 0;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        peak = std::max(peak, TAVPlayerProbe::Queue(player, AVMEDIA_TYPE_VIDEO)->Size() +
                                  TAVPlayerProbe::Queue(player, AVMEDIA_TYPE_AUDIO)->Size() +
                                  TAVPlayerProbe::Queue(player, AVMEDIA_TYPE_SUBTITLE)->Size());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player.CloseMovie();
    return peak;
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    TBenchArguments args(
        "bench_open_first_picture INPUT...",
        "OpenMovie to the first picture of each input (a file or an rtmp:// address) against the "
        "same FFmpeg calls in this process and the ffmpeg program; the longest CloseMovie; a "
        "file's largest packet-queue size while playing.",
        {{"--keyframe-interval", "S",
          "a live input's key-frame interval: its open is also held "
          "against it plus 0.3 s"},
         {"--runs", "N", "opens of each (10; 2 in the short form)"}});
    args.Parse(argc, argv, 1, -1);
    UsePlatformUiDispatcher();
    int status = 0;
    const double keyframeInterval = args.Double("--keyframe-interval", 0, 0);
    const int runs = args.Int("--runs", 10, 2);
    for (const std::string& input : args.Positional()) {
        std::vector<double> player;
        std::vector<double> reference;
        std::vector<double> ffmpeg;
        std::vector<double> oneThread;
        openReturned.clear();
        // A live stream's first picture waits for its next key frame: opened one after the other,
        // the second open would always start just after the key frame the first one waited for.
        // Each run also starts at a random point of the key-frame interval: runs of a fixed length
        // would otherwise all meet the stream at the same point of it.
        const bool live = input.rfind("rtmp", 0) == 0;
        std::mt19937 random(std::random_device{}());
        std::uniform_real_distribution<double> phase(0.0,
                                                     keyframeInterval > 0 ? keyframeInterval : 1.0);
        for (int run = 0; run < runs; ++run) {
            double p = -1;
            double r = -1;
            if (live) {
                std::this_thread::sleep_for(std::chrono::duration<double>(phase(random)));
                std::thread referenceOpen([&] { r = benchref::OpenToFirstPicture(input); });
                p = OpenToFirstPicture(input, nullptr);
                referenceOpen.join();
            } else if (run % 2 == 0) {
                p = OpenToFirstPicture(input, nullptr);
                r = benchref::OpenToFirstPicture(input);
            } else {
                // Each goes first as often: the one after the ffmpeg program would find the caches
                // cold, the one after the other warm.
                r = benchref::OpenToFirstPicture(input);
                p = OpenToFirstPicture(input, nullptr);
            }
            // For comparison only: the player's first picture of a file is decoded that way.
            if (!live) oneThread.push_back(benchref::OpenToFirstPicture(input, true));
            const double f = FfmpegFirstPicture(input);
            if (p < 0 || r < 0 || f < 0) {
                std::printf("%s: run %d failed (player %.3f s, in-process %.3f s, ffmpeg %.3f s)\n",
                            input.c_str(), run, p, r, f);
                status = 1;
                continue;
            }
            player.push_back(p);
            reference.push_back(r);
            ffmpeg.push_back(f);
        }
        const double mp = Median(player);
        const double mr = Median(reference);
        const double mf = Median(ffmpeg);
        std::printf(
            "%s\n  open to first picture: player median %.3f s; in-process reference median %.3f "
            "s; "
            "ratio %.2f (target at most 1.2)\n  ffmpeg -frames:v 1 (start-up included): median "
            "%.3f s\n",
            input.c_str(), mp, mr, mr > 0 ? mp / mr : 0.0, mf);
        std::printf("  of the player's time, OpenMovie itself: median %.3f s\n",
                    Median(openReturned));
        if (!oneThread.empty()) {
            const double mo = Median(oneThread);
            std::printf(
                "  for comparison, the reference decoding its first key frame alone with one "
                "thread: median %.3f s (player %.2f times "
                "that)\n",
                mo, mo > 0 ? mp / mo : 0.0);
        }
        if (input.rfind("rtmp:", 0) == 0 && keyframeInterval > 0) {
            std::printf(
                "  live open: player %.3f s against key-frame interval + 0.3 s = %.3f s: %s\n", mp,
                keyframeInterval + 0.3, mp <= keyframeInterval + 0.3 ? "met" : "NOT met");
            const double slowest =
                player.empty() ? 0.0 : *std::max_element(player.begin(), player.end());
            std::printf("  slowest live open of the runs: %.3f s\n", slowest);
        }
        if (input.rfind("rtmp:", 0) != 0 && input.find("://") == std::string::npos) {
            const int peak = PeakQueueWhilePlaying(input, args.Short() ? 1 : 5);
            std::printf(
                "  largest total queue size while playing: %d bytes (limit 15728640 plus one "
                "packet)\n",
                peak);
        }
    }
    std::printf("longest CloseMovie while playing: %.3f s (target under 0.5)\n", longestClose);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS: %ld KiB\n", usage.ru_maxrss);
    return status;
}
