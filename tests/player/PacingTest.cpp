// Picture pacing of a playing player against its sound clock, with a display slower than the
// pictures.
#include "client/player/engine/AVPlayer.h"
#include "client/player/sound/SoundDevice.h"
#include "tests/player/PlayerProbe.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Timing.h"
#include "tests/player/Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

using playertest::WaitFor;

class PacingTest : public testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { sounddevice::CloseSoundDevice(); }

    // pace.mp4 (2 s, 25 pictures a second) on a display that takes 60 ms per picture.
    void PlaySlowly(bool frameDrop, const std::function<bool()>& done,
                    std::chrono::milliseconds limit) {
        player.SetFrameDrop(frameDrop);
        player.OnVideoDisplay = [this](TAVPlayer* p, AVFrame*) {
            {
                std::lock_guard lock(mutex);
                shown.push_back({TAVPlayerProbe::VideoClock(*p).pts(),
                                 TAVPlayerProbe::SoundClock(*p).GetClock()});
            }
            std::this_thread::sleep_for(60ms);
        };
        player.OpenMovie(playertest::MediaPath("pace.mp4"), false, true);
        WaitFor(done, limit);
        player.CloseMovie();
    }
    struct Shown {
        double picture;  // the video clock: the shown picture's time stamp
        double sound;    // the sound clock at that moment
    };
    TAVPlayer player;
    std::mutex mutex;
    std::vector<Shown> shown;
};

// Pacing is a rule in real time: it runs alone, and the bound is the pacing's own plus the
// scheduling delay the machine gave a thread meanwhile.
TEST_F(PacingTest, FrameDropKeepsPicturesNearTheSoundClock) {
    PLAYERTEST_RUNS_ALONE();
    double late = 0;
    {
        const playertest::LatenessMeter lateness;
        PlaySlowly(
            true, [&] { return TAVPlayerProbe::EndDecoded(player); }, 30000ms);
        late = lateness.Worst();
    }
    std::lock_guard lock(mutex);
    // Nothing drops a picture before the first one is shown (the video clock has no time yet):
    // those already behind the sound then, decoded while a busy machine held the start up, are
    // shown as they come. The pacing answers for the others.
    ASSERT_FALSE(shown.empty());
    const double soundAtFirst = std::isnan(shown.front().sound) ? 0 : shown.front().sound;
    std::vector<Shown> compared;
    for (const Shown& s : shown) {
        if (!std::isnan(s.sound) && s.sound <= 1.9 && s.picture >= soundAtFirst) {
            compared.push_back(s);  // not before the sound starts, nor after it ends
        }
    }
    EXPECT_GT(compared.size(), 15u);
    EXPECT_LT(shown.size(), 45u);  // pictures were dropped
    PLAYERTEST_SKIP_TIME_CHECKS_IF_SANITIZED();
    for (const Shown& s : compared) {
        EXPECT_LE(std::fabs(s.picture - s.sound), 0.1 + late)
            << "picture " << s.picture << " at sound " << s.sound << ", worst scheduling delay "
            << late << " s";
    }
}

TEST_F(PacingTest, WithoutFrameDropEveryPictureIsShown) {
    const auto distinct = [&] {
        std::lock_guard lock(mutex);
        std::set<double> pictures;
        for (const Shown& s : shown) {
            pictures.insert(s.picture);
        }
        return pictures.size();
    };
    PlaySlowly(
        false, [&] { return distinct() >= 50; }, 30000ms);
    EXPECT_EQ(distinct(), 50u);
}

// A picture shown on time is followed by a sleep until the next one is due, not by a pass that
// only finds it not yet due. Pictures come on time only where nothing else runs beside: it runs
// alone.
TEST_F(PacingTest, OnePassPerPictureWhileThePicturesComeOnTime) {
    PLAYERTEST_RUNS_ALONE();
    std::atomic<long> pictures{0};
    long passesAtFirst = 0;
    player.SetFrameDrop(false);
    player.OnVideoDisplay = [&](TAVPlayer* p, AVFrame*) {
        if (pictures++ == 0) passesAtFirst = TAVPlayerProbe::RefreshPasses(*p);
    };
    player.OpenMovie(playertest::MediaPath("pace.mp4"), false, true);
    ASSERT_TRUE(WaitFor([&] { return TAVPlayerProbe::EndDecoded(player); }, 30000ms));
    const long passes = TAVPlayerProbe::RefreshPasses(player) - passesAtFirst;
    player.CloseMovie();
    ASSERT_GT(pictures.load(), 40);
    // Under a sanitizer the pictures do not come on time, which is what this counts for.
    PLAYERTEST_SKIP_TIME_CHECKS_IF_SANITIZED();
    // Each picture takes one pass; a few more come from pictures that arrive late on a busy
    // machine. Passes 5 ms apart between pictures would be more than twice as many.
    EXPECT_LT(passes, pictures.load() * 3 / 2)
        << passes << " passes for " << pictures.load() << " pictures";
}

}  // namespace
