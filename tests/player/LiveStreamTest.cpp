// Live streams of the project's streaming server (nginx-rtmp, started by services/start.sh): a
// stream whose publisher stops, a seek the live input cannot take, pauses in quick succession.
#include "client/player/engine/AVPlayer.h"
#include "client/player/sound/SoundDevice.h"
#include "client/player/view/UiDispatcher.h"
#include "tests/player/PlayerProbe.h"

#include "tests/player/Waits.h"
#include "tests/support/StreamPublisher.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;
using playertest::PumpUntil;
using testsupport::StreamPublisher;

int RefuseEveryRate(int, std::uint16_t, int, int) {
    SDL_SetError("no sound card");
    return -1;
}

// Counts the pictures shown.
class CountingView : public IAVView {
public:
    void DisplayFrame(AVFrame*) override { ++frames; }
    void SetVideoSize(int, int) override {}
    void ClearView(std::uint32_t) override {}
    void PlayerFreed(TAVPlayer*) override {}
    std::atomic<int> frames{0};
};

// A publisher of a stream and a player with its view; the player is closed first.
struct LivePlay {
    explicit LivePlay(const std::string& address) : publisher(address) { player.SetTimeout(10); }
    ~LivePlay() {
        player.CloseMovie();
        player.UnRegisterView(&view);
    }
    LivePlay(const LivePlay&) = delete;
    LivePlay& operator=(const LivePlay&) = delete;
    StreamPublisher publisher;
    TAVPlayer player;
    CountingView view;
};

class LiveStreamTest : public testing::Test {
protected:
    void SetUp() override {
        server = testsupport::StreamingServer();
        if (!server.Available()) GTEST_SKIP() << "no streaming server (services/start.sh)";
        UsePlatformUiDispatcher();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sounddevice::CloseSoundDevice();
    }
    void TearDown() override {
        sounddevice::CloseSoundDevice();
        sounddevice::SetMixerOpen(nullptr);
    }
    // A stream name of this process: tests running beside it publish others.
    std::string Address(const std::string& name) const {
        return testsupport::RtmpUrl(server.rtmpPorts[0], "PP_User",
                                    "PID_live" + std::to_string(getpid()) + "_" + name);
    }
    // Waits for the stream to be published, opens it (blocking, as the screens do) and waits
    // for its pictures.
    static bool OpenPlaying(LivePlay& live) {
        if (!live.publisher.WaitUntilPublished()) return false;
        live.player.RegisterView(&live.view);
        live.player.OpenMovie(live.publisher.Url(), false, true);
        return PumpUntil([&] { return live.view.frames >= 10; }, 15s);
    }
    testsupport::StreamingServerInfo server;
};

// The server closes every viewer when the publisher stops: that is the stream's end. The decoders
// drain, the end is reported once and the position stands, with and without a sound device.
TEST_F(LiveStreamTest, APublisherThatStopsEndsThePlaybackOnce) {
    for (const bool soundDevice : {true, false}) {
        SCOPED_TRACE(soundDevice ? "with a sound device" : "without a sound device");
        sounddevice::CloseSoundDevice();
        sounddevice::SetMixerOpen(soundDevice ? nullptr : RefuseEveryRate);
        int finished = 0;
        LivePlay live(Address(soundDevice ? "end_sound" : "end_silent"));
        TAVPlayer& player = live.player;
        player.OnPlaybackFinished = [&](TAVPlayer*) { ++finished; };
        ASSERT_TRUE(OpenPlaying(live)) << TAVPlayerProbe::EngineState(player);
        EXPECT_EQ(player.AudioStreamIndex() >= 0, soundDevice);
        live.publisher.Stop();
        EXPECT_TRUE(PumpUntil([&] { return finished > 0; }, 10s))
            << TAVPlayerProbe::EngineState(player);
        EXPECT_TRUE(player.Finished());
        const double end = player.Position();
        PumpUntil([] { return false; }, 1500ms);
        EXPECT_EQ(finished, 1);
        EXPECT_NEAR(player.Position(), end, 0.05);
    }
}

// A live input cannot seek: a seek there, playing or paused (the try-out window's Left key), is
// refused as any refused seek is. Nothing but the request changes, and the pictures go on.
TEST_F(LiveStreamTest, ASeekOnALiveStreamIsRefusedAndPlaybackGoesOn) {
    LivePlay live(Address("seek"));
    TAVPlayer& player = live.player;
    const CountingView& view = live.view;
    ASSERT_TRUE(OpenPlaying(live)) << TAVPlayerProbe::EngineState(player);
    ASSERT_TRUE(PumpUntil([&] { return player.Position() > 3; }, 10s));
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        if (paused) player.Pause();
        const double before = player.Position();
        player.SetPosition(std::max(0.0, before - 2));
        EXPECT_TRUE(PumpUntil([&] { return !TAVPlayerProbe::SeekPending(player); }, 2s));
        if (paused) {
            // A paused player still gets its step, and then stays paused.
            EXPECT_TRUE(PumpUntil([&] { return TAVPlayerProbe::Step(player) == 0; }, 5s));
            EXPECT_TRUE(player.Paused());
            player.Play();
        }
        const int frames = view.frames;
        EXPECT_TRUE(PumpUntil(
            [&] { return view.frames > frames + 50 && player.Position() > before + 1.5; }, 10s))
            << "pictures " << view.frames - frames << ", position " << player.Position() << " from "
            << before << "; " << TAVPlayerProbe::EngineState(player);
    }
}

// Pausing and playing again every quarter of a second, for longer than the no-sync threshold of
// 10 s: the pictures go on in each played quarter, and once playing they keep with the sound.
TEST_F(LiveStreamTest, PausesInQuickSuccessionLeaveThePicturesWithTheSound) {
    LivePlay live(Address("storm"));
    TAVPlayer& player = live.player;
    const CountingView& view = live.view;
    ASSERT_TRUE(OpenPlaying(live)) << TAVPlayerProbe::EngineState(player);
    const int before = view.frames;
    constexpr int kToggles = 80;  // 20 s, half of it played
    for (int i = 0; i < kToggles; ++i) {
        if (i % 2 == 0) {
            player.Pause();
        } else {
            player.Play();
        }
        PumpUntil([] { return false; }, 250ms);
    }
    player.Play();
    // 10 s played at 24 pictures a second: far more than a quarter of them.
    EXPECT_GT(view.frames - before, 60) << TAVPlayerProbe::EngineState(player);
    const auto together = [&] {
        const double picture = TAVPlayerProbe::VideoClock(player).GetClock();
        const double sound = TAVPlayerProbe::SoundClock(player).GetClock();
        return std::fabs(picture - sound) < 0.2;
    };
    EXPECT_TRUE(PumpUntil(together, 3s)) << TAVPlayerProbe::EngineState(player);
    const int resumed = view.frames;
    PumpUntil([] { return false; }, 2s);
    EXPECT_GT(view.frames - resumed, 36) << TAVPlayerProbe::EngineState(player);
    EXPECT_TRUE(together()) << TAVPlayerProbe::EngineState(player);
    EXPECT_LE(TAVPlayerProbe::Queue(player, AVMEDIA_TYPE_VIDEO)->NbPackets(), 12)
        << TAVPlayerProbe::EngineState(player);
}

}  // namespace
