// Time from Position := T to the first picture after the seek, against the same FFmpeg calls on
// an input open in this process (seek to the key frame, decode the first picture; target: at most
// 1.2 times that) and, for what it is worth, `ffmpeg -ss T -noaccurate_seek -i INPUT -frames:v 1
// -f null -`, median of 10 each.
// Usage: bench_seek_first_picture INPUT [--short] [--help]
// (seek_first_picture.sh makes a 30 s 1080p clip)
#include "bench/BenchProgram.h"
#include "bench/InProcessReference.h"
#include "bench/Median.h"
#include "client/player/engine/AVPlayer.h"
#include "client/player/view/UiDispatcher.h"
#include "tests/player/PlayerProbe.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop until done or the limit, asleep in it between events as the program's own
// loop is: a loop that spins would take a core from the player's threads. False on the limit.
template <class F>
bool Serve(F done, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    QTimer wake;  // to look at the limit now and then
    wake.start(10);
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double FfmpegSeek(const std::string& input, double target) {
    const std::string command = "ffmpeg -nostdin -loglevel error -ss " + std::to_string(target) +
                                " -noaccurate_seek -i '" + input +
                                "' -frames:v 1 -f null - > /dev/null 2>&1";
    const auto began = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    return status == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    TBenchArguments args("bench_seek_first_picture INPUT",
                         "Position := T to the first picture after the seek, ten seeks into a clip "
                         "of 30 s or more, against the same FFmpeg calls in this process and the "
                         "ffmpeg program; exits with 1 above 1.2 times the reference (not in the "
                         "short form, which seeks twice within any clip).",
                         {});
    args.Parse(argc, argv, 1, 1);
    UsePlatformUiDispatcher();
    const std::string input = args.Positional().front();
    TAVPlayer player;
    std::atomic<int> shownSerial{-1};
    player.OnVideoDisplay = [&](TAVPlayer* p, AVFrame*) {
        shownSerial = TAVPlayerProbe::VideoClock(*p).serial();
    };
    player.OpenMovie(input, false, true);
    if (!Serve([&] { return shownSerial >= 0; }, std::chrono::seconds(20))) {
        std::fprintf(stderr, "no first picture\n");
        return 1;
    }
    benchref::Input reference(input);
    // For comparison only: the player's first picture after a seek is decoded that way.
    benchref::Input oneThread(input, true);
    if (!reference.Ok() || !reference.DecodeFirstPicture() || !oneThread.Ok() ||
        !oneThread.DecodeFirstPicture()) {
        std::fprintf(stderr, "the in-process reference cannot open %s\n", input.c_str());
        return 1;
    }
    std::vector<double> targets = {17.0, 5.0, 23.0, 11.0, 27.0, 3.0, 19.0, 9.0, 25.0, 13.0};
    // The short form takes any clip: two seeks within its length.
    if (args.Short()) targets = {player.Duration() * 0.6, player.Duration() * 0.2};
    std::vector<double> ours;
    std::vector<double> inProcess;
    std::vector<double> theirs;
    std::vector<double> single;
    for (double target : targets) {
        const int before = TAVPlayerProbe::VideoClock(player).serial();
        const auto began = Clock::now();
        player.SetPosition(target);
        if (!Serve([&] { return shownSerial > before; }, std::chrono::seconds(20))) {
            std::fprintf(stderr, "no picture after the seek to %.1f s\n", target);
            return 1;
        }
        ours.push_back(std::chrono::duration<double>(Clock::now() - began).count());
        const auto referenceBegan = Clock::now();
        if (!reference.SeekAndDecode(target)) {
            std::fprintf(stderr, "the in-process reference found no picture after %.1f s\n",
                         target);
            return 1;
        }
        inProcess.push_back(std::chrono::duration<double>(Clock::now() - referenceBegan).count());
        const auto singleBegan = Clock::now();
        if (!oneThread.SeekAndDecode(target)) {
            std::fprintf(stderr, "the one-thread reference found no picture after %.1f s\n",
                         target);
            return 1;
        }
        single.push_back(std::chrono::duration<double>(Clock::now() - singleBegan).count());
        theirs.push_back(FfmpegSeek(input, target));
    }
    player.CloseMovie();
    const double p = Median(ours);
    const double r = Median(inProcess);
    const double f = Median(theirs);
    std::printf(
        "%s: seek to the first picture: player %.3f s, in-process reference %.3f s, ratio %.2f "
        "(target "
        "<= 1.2); ffmpeg (start-up included) %.3f s\n",
        input.c_str(), p, r, r > 0 ? p / r : 0.0, f);
    const double s = Median(single);
    std::printf(
        "  for comparison, the reference decoding its first key frame alone with one thread: %.3f "
        "s (player %.2f times that)\n",
        s, s > 0 ? p / s : 0.0);
    return args.Short() || (r > 0 && p <= 1.2 * r) ? 0 : 1;
}
