// Random operations from the interface thread while the player's threads run: open, seek, pause,
// play, step, stream and program changes, close, and the getters in between. Seeded, so that a
// failure can be replayed (TAVROLAN_RANDOM_SEED); bounded in operations and in time. Under the
// thread sanitizer (scripts/test.sh) every data race it meets ends the run.
#include "client/player/engine/AVPlayer.h"
#include "client/player/sound/SoundDevice.h"
#include "client/player/view/UiDispatcher.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Waits.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>

namespace {

using namespace std::chrono_literals;

unsigned Seed() {
    const char* text = std::getenv("TAVROLAN_RANDOM_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 5401u;
}

// Every getter the screens use, read while the threads change what they read.
double ReadEverything(TAVPlayer& player) {
    double sum = player.Position() + player.Duration() + player.VideoFrameRate() + player.FPS();
    sum += player.VideoStreamCount() + player.AudioStreamCount() + player.SubtitleStreamCount();
    sum += player.VideoStreamIndex() + player.AudioStreamIndex() + player.SubtitleStreamIndex();
    sum += player.VideoWidth() + player.VideoHeight() + player.Sar().num + player.ProgramCount();
    sum += player.GetProgramName(0).size() + player.Metadatas().size();
    sum += player.Playing() + player.Paused() + player.PausedOrStepping() + player.Finished();
    sum += player.Infinite() + player.IsStreamed() + static_cast<int>(player.DecodedPixelFormat());
    return sum;
}

TEST(RandomOperations, ThePlayerStaysSoundUnderRandomOperations) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    UsePlatformUiDispatcher();
    const unsigned seed = Seed();
    RecordProperty("seed", static_cast<int>(seed));
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* movies[] = {"twoprog.ts", "twoaudio.mkv", "seek10.mp4", "subtitles.mkv", "av.mp4"};
    testsupport::Watchdog watchdog("random player operations", 180s);
    const auto started = std::chrono::steady_clock::now();
    double readings = 0;
    int done = 0;
    {
        TAVPlayer player;
        for (; done < 150 && std::chrono::steady_clock::now() - started < 20s; ++done) {
            const int op = pick(12);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", operation " + std::to_string(done));
            try {
                switch (op) {
                    case 0:
                    case 1:
                        player.OpenMovie(playertest::MediaPath(movies[pick(5)]), pick(2) == 0,
                                         true);
                        break;
                    case 2:
                        player.SetPosition(pick(100) / 10.0);
                        break;
                    case 3:
                        player.Pause();
                        break;
                    case 4:
                        player.Play();
                        break;
                    case 5:
                        player.StepForward();
                        break;
                    case 6:
                        if (player.ProgramCount() > 0) player.SetProgramIndex(pick(2));
                        break;
                    case 7:
                        if (player.AudioStreamCount() > 1) player.SetAudioStreamIndex(pick(2));
                        break;
                    case 8:
                        if (player.VideoStreamCount() > 1) player.SetVideoStreamIndex(pick(2));
                        break;
                    case 9:
                        if (player.SubtitleStreamCount() > 0) player.SetSubtitleStreamIndex(0);
                        break;
                    case 10:
                        if (pick(3) == 0) player.CloseMovie();
                        break;
                    default:
                        break;
                }
            } catch (const std::exception&) {
                // A refused change (an index the input does not have) is an answer, not a fault.
            }
            readings += ReadEverything(player);
            playertest::PumpUntil([] { return false; }, std::chrono::milliseconds(pick(60)));
            readings += ReadEverything(player);
        }
        player.CloseMovie();
        EXPECT_FALSE(player.Playing());
    }
    sounddevice::CloseSoundDevice();
    EXPECT_GT(done, 10) << "seed " << seed;
    EXPECT_FALSE(std::isnan(readings));
}

}  // namespace
