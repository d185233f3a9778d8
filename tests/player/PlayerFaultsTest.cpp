// The player after a close, from inside its error handler, through failed stream switches and
// without a sound device: what must never crash, hang, mute or keep playing the wrong thing.
#include "client/player/decoding/FrameQueue.h"
#include "client/player/engine/AVPlayer.h"
#include "client/player/engine/ReadRules.h"
#include "client/player/sound/SoundDevice.h"
#include "client/player/view/UiDispatcher.h"
#include "tests/player/PlayerProbe.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Timing.h"
#include "tests/player/Waits.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/Watchdog.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using playertest::PumpUntil;
using playertest::WaitFor;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif

using testsupport::Watchdog;

class PlayerFaultsTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        UsePlatformUiDispatcher();
    }
    void TearDown() override {
        sounddevice::SetMixerOpen(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sounddevice::CloseSoundDevice();
    }
};

// Counts the pictures shown; the highest video clock seen.
struct ShownPictures {
    void Attach(TAVPlayer& player) {
        player.OnVideoDisplay = [this](TAVPlayer* p, AVFrame*) {
            ++count;
            const double pts = TAVPlayerProbe::VideoClock(*p).pts();
            if (!std::isnan(pts) && pts > highest) highest = pts;
        };
    }
    std::atomic<int> count{0};
    std::atomic<double> highest{-1.0};
};

// ---- the clocks after a close ----

// The clocks read their queues' serials; once the queues are gone nothing may read them.
TEST_F(PlayerFaultsTest, ClocksAfterACloseReadNoFreedQueue) {
    TAVPlayer player;
    player.OpenMovie(playertest::MediaPath("av.mp4"), false, true);
    ASSERT_TRUE(PumpUntil([&] { return player.Position() > 0.1; }, 5000ms * kSlowdown));
    player.CloseMovie();

    player.Pause();  // TogglePause re-bases every clock
    player.Play();
    player.Pause();
    player.StepForward();
    player.SetClockType(clVideo);
    EXPECT_EQ(player.Position(), 0.0);
    player.SetClockType(clAudio);
    EXPECT_EQ(player.Position(), 0.0);
    EXPECT_TRUE(std::isnan(TAVPlayerProbe::VideoClock(player).GetClock()));
    EXPECT_TRUE(std::isnan(TAVPlayerProbe::SoundClock(player).GetClock()));
    EXPECT_TRUE(std::isnan(TAVPlayerProbe::ExternalClock(player).GetClock()));
    player.Play();

    // The next open binds them again.
    player.OpenMovie(playertest::MediaPath("av.mp4"), false, true);
    EXPECT_TRUE(PumpUntil([&] { return player.Position() > 0.1; }, 5000ms * kSlowdown));
}

// ---- what the connection-error handler may do ----

enum class HandlerAction { Close, ReopenNonBlocking, ReopenBlocking, Free };

struct HandlerCase {
    const char* name;
    HandlerAction action;
};

class ConnectionErrorHandlerTest : public PlayerFaultsTest,
                                   public testing::WithParamInterface<HandlerCase> {};

TEST_P(ConnectionErrorHandlerTest, RunsWithoutHanging) {
    const HandlerCase c = GetParam();
    const Watchdog watchdog(c.name, std::chrono::seconds(60));
    auto* player = new TAVPlayer;
    std::atomic<int> errors{0};
    std::atomic<int> started{0};
    std::string message;
    player->OnStart = [&](TAVPlayer*) { ++started; };
    player->OnConnectionError = [&](TAVPlayer* p, const std::string& error) {
        if (errors++ > 0) return;  // the reopened movie opens; a second error is not expected
        message = error;
        switch (c.action) {
            case HandlerAction::Close:
                p->CloseMovie();
                break;
            case HandlerAction::ReopenNonBlocking:
                p->OpenMovie(playertest::MediaPath("av.mp4"), false, false);
                break;
            case HandlerAction::ReopenBlocking:
                p->OpenMovie(playertest::MediaPath("av.mp4"), false, true);
                break;
            case HandlerAction::Free:
                delete p;
                player = nullptr;
                break;
        }
    };
    player->OpenMovie(playertest::MediaPath("no-such-movie.mp4"), false, false);
    ASSERT_TRUE(PumpUntil([&] { return errors > 0; }, 10000ms * kSlowdown));
    EXPECT_NE(message.find("Can not open file"), std::string::npos) << message;
    switch (c.action) {
        case HandlerAction::Close:
            EXPECT_FALSE(player->Playing());
            break;
        case HandlerAction::ReopenNonBlocking:
        case HandlerAction::ReopenBlocking:
            EXPECT_TRUE(
                PumpUntil([&] { return started > 0 && player->Playing(); }, 10000ms * kSlowdown));
            EXPECT_EQ(errors, 1);
            break;
        case HandlerAction::Free:
            EXPECT_EQ(player, nullptr);
            break;
    }
    if (player) {
        player->CloseMovie();
        EXPECT_FALSE(player->Playing());
        delete player;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ConnectionErrorHandlerTest,
    testing::Values(HandlerCase{"Close", HandlerAction::Close},
                    HandlerCase{"ReopenNonBlocking", HandlerAction::ReopenNonBlocking},
                    HandlerCase{"ReopenBlocking", HandlerAction::ReopenBlocking},
                    HandlerCase{"Free", HandlerAction::Free}),
    [](const testing::TestParamInfo<HandlerCase>& c) { return std::string(c.param.name); });

// ---- a stream switch that fails ----

// The new sound track cannot open (its filter text does not parse): the track is dropped, the
// pictures go on, and the process's sound output is not left paused.
TEST_F(PlayerFaultsTest, FailedSoundSwitchDropsTheTrackAndPlaysOn) {
    TAVPlayer player;
    ShownPictures shown;
    shown.Attach(player);
    player.OpenMovie(playertest::MediaPath("twoaudio.mkv"), false, true);
    ASSERT_EQ(player.AudioStreamCount(), 2);
    ASSERT_TRUE(PumpUntil([&] { return shown.count > 2; }, 5000ms * kSlowdown));
    player.SetAudioFilters("no_such_filter_at_all");
    player.SetAudioStreamIndex(1);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !TAVPlayerProbe::SoundSwitchPending(player) && player.AudioStreamIndex() < 0;
        },
        5000ms * kSlowdown));
    EXPECT_EQ(player.AudioStreamCount(), 1);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    EXPECT_TRUE(player.Playing());
    // The read thread still reads: many more pictures than the queues held at the switch.
    const int before = shown.count;
    EXPECT_TRUE(PumpUntil([&] { return shown.count > before + 30; }, 10000ms * kSlowdown))
        << shown.count - before << " pictures after the switch";
    // And still takes requests.
    player.SetPosition(0.2);
    EXPECT_TRUE(
        PumpUntil([&] { return !TAVPlayerProbe::SeekPending(player); }, 5000ms * kSlowdown));
}

// ---- the sound of the old track after a switch ----

// Zero crossings of the left channel in windows of 512 sample frames: about 10 for the 440 Hz
// track, about 20 for the 880 Hz one.
std::vector<int> CrossingsPerWindow(const std::vector<std::int16_t>& stereo) {
    std::vector<int> windows;
    const std::size_t frames = stereo.size() / 2;
    for (std::size_t start = 0; start + 512 <= frames; start += 512) {
        int crossings = 0;
        for (std::size_t i = start + 1; i < start + 512; ++i) {
            if ((stereo[2 * (i - 1)] < 0) != (stereo[2 * i] < 0)) ++crossings;
        }
        windows.push_back(crossings);
    }
    return windows;
}

TEST_F(PlayerFaultsTest, NothingOfTheOldSoundTrackIsHeardAfterASwitch) {
    TAVPlayer player;
    std::mutex mutex;
    std::atomic<bool> switched{false};
    std::vector<std::int16_t> after;
    player.OnAudioBuffer = [&](TAVPlayer*, std::uint8_t* bytes, int size) {
        if (!switched) return;
        std::lock_guard lock(mutex);
        const auto* samples = reinterpret_cast<const std::int16_t*>(bytes);
        after.insert(after.end(), samples, samples + size / 2);
    };
    player.OpenMovie(playertest::MediaPath("twoaudio.mkv"), false, true);
    ASSERT_TRUE(PumpUntil([&] { return player.Position() > 0.5; }, 5000ms * kSlowdown));
    player.SetAudioStreamIndex(1);
    switched = true;  // from here on the callback plays silence until the new track is in place
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::lock_guard lock(mutex);
            return after.size() >= 2u * 44100;  // one second of the new track
        },
        10000ms * kSlowdown));
    player.CloseMovie();
    std::lock_guard lock(mutex);
    const std::vector<int> windows = CrossingsPerWindow(after);
    ASSERT_FALSE(windows.empty());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_GE(windows[i], 16) << "window " << i << " sounds like the old 440 Hz track";
    }
}

// ---- no sound device ----

int RefuseEveryRate(int, std::uint16_t, int, int) {
    SDL_SetError("no sound card");
    return -1;
}

int RefuseEveryRateSilently(int, std::uint16_t, int, int) {
    SDL_ClearError();
    return -1;
}

struct NoDeviceCase {
    const char* name;
    sounddevice::TMixerOpen refuse;  // the mixer opens no rate so (null: the real mixer)
    const char* driver;              // SDL's sound driver
    const char* expected;            // in the log
};

class NoSoundDeviceTest : public PlayerFaultsTest,
                          public testing::WithParamInterface<NoDeviceCase> {};

TEST_P(NoSoundDeviceTest, PicturesPlayWithoutSound) {
    const NoDeviceCase c = GetParam();
    sounddevice::CloseSoundDevice();
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    if (c.refuse) sounddevice::SetMixerOpen(c.refuse);
    TAVPlayer player;
    ShownPictures shown;
    shown.Attach(player);
    std::mutex mutex;
    std::vector<std::string> log;
    player.OnLog = [&](TAVPlayer*, int, const std::string& line) {
        std::lock_guard lock(mutex);
        log.push_back(line);
    };
    ASSERT_NO_THROW(player.OpenMovie(playertest::MediaPath("pace.mp4"), false, true));
    EXPECT_EQ(player.AudioStreamIndex(), -1);
    EXPECT_EQ(player.VideoStreamIndex(), 0);
    EXPECT_EQ(TAVPlayerProbe::MasterSyncType(player), TAVPlayerProbe::kSyncExternal);
    // The pictures play on at their own pace.
    EXPECT_TRUE(PumpUntil([&] { return shown.highest > 0.5; }, 10000ms * kSlowdown))
        << shown.highest;
    EXPECT_GT(player.Position(), 0.3);
    {
        std::lock_guard lock(mutex);
        bool found = false;
        for (const std::string& line : log) {
            const std::size_t at = line.find(c.expected);
            if (at == std::string::npos) continue;
            found = true;
            // A reason follows, SDL's or ours.
            const std::size_t reason = line.find("SDL_OpenAudio:") + std::strlen("SDL_OpenAudio:");
            EXPECT_NE(line.find_first_not_of(" \t\r\n", reason), std::string::npos) << line;
        }
        EXPECT_TRUE(found) << "no log line with " << c.expected;
    }
    player.CloseMovie();

    // Sound-only input has nothing to show: its open still fails with the device's message.
    try {
        player.OpenMovie(playertest::MediaPath("mono22k.mp3"), false, true);
        FAIL() << "the open succeeded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
            << "[" << e.what() << "]";
    }

    // Where a device exists again, the next open has sound.
    sounddevice::SetMixerOpen(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sounddevice::CloseSoundDevice();
    player.OpenMovie(playertest::MediaPath("pace.mp4"), false, true);
    EXPECT_EQ(player.AudioStreamIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, NoSoundDeviceTest,
    testing::Values(NoDeviceCase{"MixerOpensNoRate", RefuseEveryRate, "dummy",
                                 "SDL_OpenAudio:no sound card"},
                    NoDeviceCase{"MixerOpensNoRateAndSaysNothing", RefuseEveryRateSilently, "dummy",
                                 "SDL_OpenAudio:the sound device refused every rate tried"},
                    NoDeviceCase{"NoSoundDriver", nullptr, "no_such_driver", "SDL_OpenAudio:"}),
    [](const testing::TestParamInfo<NoDeviceCase>& c) { return std::string(c.param.name); });

// ---- a close that fails half way ----

TEST_F(PlayerFaultsTest, CloseReleasesEverythingWhenTheMixerChannelFails) {
    TAVPlayer player;
    player.OpenMovie(playertest::MediaPath("av.mp4"), false, true);
    ASSERT_GE(TAVPlayerProbe::MixerChannel(player), 0);
    // The channel's effect is gone already: unregistering it fails.
    ASSERT_NE(
        Mix_UnregisterEffect(TAVPlayerProbe::MixerChannel(player), TAVPlayerProbe::MixerEffect()),
        0);
    try {
        player.CloseMovie();
        FAIL() << "the close succeeded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Can not unregister audio mixer:"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(TAVPlayerProbe::HeldParts(player), "");
    // And the next open and close work as ever.
    player.OpenMovie(playertest::MediaPath("av.mp4"), false, true);
    EXPECT_TRUE(player.Playing());
    player.CloseMovie();
    EXPECT_EQ(TAVPlayerProbe::HeldParts(player), "");
}

// ---- the end of a step and Pause ----

// A Pause while a step ends leaves the player paused, never playing. The refresh thread ends
// steps all the time here; the interface pauses right after each step starts.
TEST_F(PlayerFaultsTest, PauseDuringAStepEndStaysPaused) {
    TAVPlayer player;
    player.SetLoop(true);
    player.OpenMovie(playertest::MediaPath("pace.mp4"), true, true);
    int playingAfterPause = 0;
    for (int i = 0; i < 300; ++i) {
        player.StepForward();
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 20)));
        player.Pause();
        std::this_thread::sleep_for(2ms);
        if (!player.Paused()) ++playingAfterPause;
    }
    EXPECT_EQ(playingAfterPause, 0);
}

// The interface pauses at the worst moment of a step end: after the step was found done and
// before the player pauses for it. The user's pause holds; the step end does not resume.
TEST_F(PlayerFaultsTest, PauseBetweenStepEndAndItsPauseStaysPaused) {
    std::mutex mutex;
    std::condition_variable cond;
    bool pauseReturned = false;
    std::atomic<bool> hookRan{false};
    std::atomic<bool> hookDone{false};
    std::thread pauser;
    TAVPlayer player;
    const playertest::AtScopeEnd end([&] {
        player.CloseMovie();
        if (pauser.joinable()) pauser.join();
    });
    player.SetLoop(true);
    player.OpenMovie(playertest::MediaPath("pace.mp4"), true, true);
    // The open's own step (its first picture) ends first.
    ASSERT_TRUE(PumpUntil([&] { return player.Paused() && TAVPlayerProbe::Step(player) == 0; },
                          10000ms * kSlowdown));
    TAVPlayerProbe::StepEndHook(player) = [&] {
        if (hookRan.exchange(true)) return;
        pauser = std::thread([&] {
            player.Pause();
            std::lock_guard lock(mutex);
            pauseReturned = true;
            cond.notify_all();
        });
        // Unless the step end holds the pause lock the pause returns at once; while it holds
        // it, the pause waits for the step end (the bound only ends this wait).
        {
            std::unique_lock lock(mutex);
            cond.wait_for(lock, 1000ms * kSlowdown, [&] { return pauseReturned; });
        }
        hookDone = true;
    };
    player.StepForward();
    // The interface thread is served meanwhile: the refresh thread hands the pictures to it.
    ASSERT_TRUE(PumpUntil([&] { return hookDone.load(); }, 10000ms * kSlowdown));
    pauser.join();
    // Nothing may resume the player now: give a resuming step end time to show.
    EXPECT_FALSE(PumpUntil([&] { return !player.Paused(); }, 1000ms * kSlowdown));
    EXPECT_TRUE(player.Paused());
    EXPECT_EQ(TAVPlayerProbe::Step(player), 0);
}

// ---- freeing the player from its own handler ----

// A view that notes that its player is gone.
class FreedNotedView : public IAVView {
public:
    void DisplayFrame(AVFrame*) override {}
    void SetVideoSize(int, int) override {}
    void ClearView(std::uint32_t) override {}
    void PlayerFreed(TAVPlayer*) override { freed = true; }
    bool freed = false;
};

// Freed from inside OnStart or OnVideoDisplay, the player calls nothing of its owner any more and
// is released once the handler has returned: its threads and its mixer channel end.
TEST_F(PlayerFaultsTest, FreedFromItsOwnHandler) {
    struct Case {
        const char* name;
        bool onStart;
        bool block;
    };
    for (const Case c :
         {Case{"OnStart, blocking open", true, true}, Case{"OnStart, open thread", true, false},
          Case{"OnVideoDisplay", false, true}}) {
        SCOPED_TRACE(c.name);
        Watchdog watchdog(std::string("freeing the player from ") + c.name, 60s * kSlowdown);
        FreedNotedView view;
        auto player = std::make_unique<TAVPlayer>();
        int calls = 0;
        const auto freeIt = [&] {
            ++calls;
            player.reset();
        };
        if (c.onStart) {
            player->OnStart = [&](TAVPlayer*) { freeIt(); };
        } else {
            player->OnVideoDisplay = [&](TAVPlayer*, AVFrame*) { freeIt(); };
        }
        player->RegisterView(&view);
        player->OpenMovie(playertest::MediaPath("av.mp4"), false, c.block);
        EXPECT_TRUE(PumpUntil([&] { return calls > 0 && view.freed; }, 10000ms * kSlowdown));
        EXPECT_FALSE(player);
        // Released: no channel of it plays any more.
        EXPECT_TRUE(PumpUntil([] { return Mix_Playing(-1) == 0; }, 10000ms * kSlowdown));
        PumpUntil([] { return false; }, 300ms);
        EXPECT_EQ(calls, 1);
    }
}

// ---- a video decoder that does not open ----

// The decoders allowed leave out the video's: the movie plays its sound, without a video stream.
TEST_F(PlayerFaultsTest, VideoDecoderThatCannotOpenLeavesTheSoundPlaying) {
    TAVPlayer player;
    player.Options() = {"codec_whitelist=aac"};
    player.OpenMovie(playertest::MediaPath("pace.mp4"), false, true);
    EXPECT_EQ(player.VideoStreamIndex(), -1);
    EXPECT_EQ(player.DecodedPixelFormat(), AV_PIX_FMT_NONE);
    EXPECT_EQ(player.VideoStreamCount(), 0);
    ASSERT_GE(player.AudioStreamIndex(), 0);
    ASSERT_TRUE(TAVPlayerProbe::HasSoundCodec(player));
    EXPECT_TRUE(player.Playing());
    EXPECT_FALSE(player.Paused());
    EXPECT_TRUE(PumpUntil([&] { return TAVPlayerProbe::SoundClock(player).GetClock() > 0.5; },
                          10000ms * kSlowdown))
        << TAVPlayerProbe::SoundClock(player).GetClock();
    EXPECT_EQ(player.VideoStreamIndex(), -1);
    player.CloseMovie();
}

// ---- the picture queue after a filter change ----

TEST(FrameQueueFlushTest, DroppedPicturesAreNotLeftAsTheLastShown) {
    TAVMarkerPackets markers;
    TAVPacketQueue packets(&markers.flush, &markers.eof);
    packets.Start();
    TFrameQueue ring(&packets, 4, 1);
    for (int i = 0; i < 3; ++i) {
        TVideoFrame* vp = ring.peek_writable();
        ASSERT_NE(vp, nullptr);
        vp->bmp = vp->frame;
        vp->pos = i;
        vp->serial = packets.Serial();
        ring.push();
    }
    ASSERT_EQ(ring.nb_remaining(), 3);
    ring.next();  // the first picture is shown
    ASSERT_EQ(ring.peek_last()->pos, 0);
    ring.flush();  // a filter change drops the rest
    EXPECT_EQ(ring.nb_remaining(), 0);
    EXPECT_EQ(ring.peek_last()->bmp, nullptr)
        << "picture " << ring.peek_last()->pos << " of before the flush";
}

// ---- planar sound without a resampler ----

// A planar frame in the format the resampler was made for, with the resampler gone (its
// re-initialisation failed): it is converted, never played as if its first plane held it all.
TEST_F(PlayerFaultsTest, PlanarSoundIsNeverPlayedWithoutTheResampler) {
    TAVPlayer player;
    TAVPlayerProbe::SoundQueue(player) = std::make_unique<TAVPacketQueue>(
        TAVPlayerProbe::FlushPacket(player), TAVPlayerProbe::EofPacket(player));
    TAVPlayerProbe::SoundQueue(player)->Start();
    TAVPlayerProbe::SoundFrames(player) =
        std::make_unique<TFrameQueue>(TAVPlayerProbe::SoundQueue(player).get(), 9, 1);
    TAVPlayerProbe::SoundTarget(player).freq = 44100;
    TAVPlayerProbe::SoundTarget(player).fmt = AV_SAMPLE_FMT_S16;
    TAVPlayerProbe::SoundTarget(player).channel_layout = AV_CHANNEL_LAYOUT_STEREO;
    TAVPlayerProbe::SoundTarget(player).channels = 2;
    TAVPlayerProbe::SoundTarget(player).frame_size = 4;
    TAVPlayerProbe::SoundTarget(player).bytes_per_sec = 4 * 44100;
    TAVPlayerProbe::SoundSource(player) = TAVPlayerProbe::SoundTarget(player);
    TAVPlayerProbe::SoundSource(player).fmt = AV_SAMPLE_FMT_FLTP;  // what the last frames were

    TVideoFrame* af = TAVPlayerProbe::SoundFrames(player)->peek_writable();
    ASSERT_NE(af, nullptr);
    af->frame->format = AV_SAMPLE_FMT_FLTP;
    af->frame->nb_samples = 1024;
    af->frame->sample_rate = 44100;
    av_channel_layout_default(&af->frame->ch_layout, 2);
    ASSERT_EQ(av_frame_get_buffer(af->frame, 0), 0);
    for (int plane = 0; plane < 2; ++plane) {
        auto* samples = reinterpret_cast<float*>(af->frame->data[plane]);
        for (int i = 0; i < 1024; ++i) samples[i] = 0.25f;
    }
    af->serial = TAVPlayerProbe::SoundQueue(player)->Serial();
    af->pts = 0;
    TAVPlayerProbe::SoundFrames(player)->push();

    const int size = TAVPlayerProbe::DecodeSound(player);
    EXPECT_EQ(size, 1024 * 4) << "bytes of 16-bit stereo for 1024 samples";
    EXPECT_NE(TAVPlayerProbe::SoundBuffer(player), af->frame->data[0]);
    EXPECT_NE(TAVPlayerProbe::Resampler(player), nullptr);
    swr_free(&TAVPlayerProbe::Resampler(player));
    TAVPlayerProbe::SoundFrames(player).reset();
    TAVPlayerProbe::SoundQueue(player).reset();
}

// ---- packets without a time stamp ----

TEST(PlayRangeTest, APacketWithoutTimeStampPlays) {
    struct Case {
        std::int64_t pts, dts, streamStart;
        bool inRange;
    } cases[] = {
        {AV_NOPTS_VALUE, AV_NOPTS_VALUE, 900000, true},
        {AV_NOPTS_VALUE, AV_NOPTS_VALUE, AV_NOPTS_VALUE, true},
        {AV_NOPTS_VALUE, 90000, 0, true},                 // 1 s by its decoding time
        {AV_NOPTS_VALUE, 90000 * 3, 0, false},            // 3 s, past the 2 s range
        {INT64_MAX - 5, AV_NOPTS_VALUE, -900000, false},  // no wrap-around into the range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PacketInPlayRange(c.pts, c.dts, c.streamStart, AVRational{1, 90000},
                                    AV_NOPTS_VALUE, 2000000, 2.0),
                  c.inRange)
            << c.pts << " " << c.dts << " " << c.streamStart;
    }
}

// ---- view code run while the player walks its view list ----

class SelfRemovingView : public IAVView {
public:
    explicit SelfRemovingView(TAVPlayer& player, bool leaves) : player_(player), leaves_(leaves) {}
    void DisplayFrame(AVFrame*) override {}
    void SetVideoSize(int w, int h) override {
        sizes.push_back({w, h});
        sawPicture = sawPicture || w > 0;
        // Leaves on the close's 0 x 0, after the picture's size.
        if (leaves_ && sawPicture && w == 0 && h == 0) player_.UnRegisterView(this);
    }
    void ClearView(std::uint32_t) override {}
    void PlayerFreed(TAVPlayer*) override {}
    std::vector<std::pair<int, int>> sizes;
    bool sawPicture = false;

private:
    TAVPlayer& player_;
    bool leaves_;
};

TEST_F(PlayerFaultsTest, AViewLeavingDuringANotificationDoesNotCostTheOthersTheirs) {
    TAVPlayer player;
    SelfRemovingView leaving(player, true);
    SelfRemovingView first(player, false);
    SelfRemovingView second(player, false);
    for (SelfRemovingView* view : {&leaving, &first, &second}) player.RegisterView(view);
    player.OpenMovie(playertest::MediaPath("av.mp4"), false, true);
    ASSERT_TRUE(PumpUntil([&] { return !second.sizes.empty() && second.sizes.back().first > 0; },
                          5000ms * kSlowdown));
    ASSERT_TRUE(leaving.sawPicture && first.sawPicture);
    std::vector<std::size_t> before;
    for (SelfRemovingView* view : {&leaving, &first, &second}) before.push_back(view->sizes.size());
    player.CloseMovie();  // every view is told 0 x 0 once; the first one leaves on it
    int i = 0;
    for (SelfRemovingView* view : {&leaving, &first, &second}) {
        const auto from = view->sizes.begin() + static_cast<long>(before[i++]);
        EXPECT_EQ(std::count(from, view->sizes.end(), std::make_pair(0, 0)), 1) << "view " << i;
    }
    player.UnRegisterView(&first);
    player.UnRegisterView(&second);
}

// ---- hardware decoding on a machine without the device ----

TEST_F(PlayerFaultsTest, HardwareDecodingWithoutADeviceTakesTheSoftwareDecoder) {
    TAVPlayer player;
    ShownPictures shown;
    shown.Attach(player);
    player.SetHardwareAccelerated(true);
    player.OpenMovie(playertest::MediaPath("av.mp4"), false, true);
    ASSERT_EQ(player.VideoStreamIndex(), 0);
    EXPECT_NE(TAVPlayerProbe::HardwareState(player).kind, TInputStream::kQsv);
    EXPECT_EQ(TAVPlayerProbe::HardwareState(player).hw_device_ctx, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return shown.count > 3; }, 5000ms * kSlowdown));
}

// ---- rules no other test would notice being broken ----

// The finish comes when the play range ends, not at the end of the input.
TEST_F(PlayerFaultsTest, PlaybackFinishesAtTheEndTime) {
    TAVPlayer player;
    ShownPictures shown;
    shown.Attach(player);
    player.SetEndTime(400000);
    std::atomic<int> finished{0};
    double highestAtFinish = -1;
    player.OnPlaybackFinished = [&](TAVPlayer*) {
        if (finished++ == 0) highestAtFinish = shown.highest;
    };
    player.OpenMovie(playertest::MediaPath("av.mp4"), false, true);
    ASSERT_TRUE(PumpUntil([&] { return finished > 0; }, 10000ms * kSlowdown));
    PumpUntil([] { return false; }, 600ms);  // whatever was queued before the end is shown
    EXPECT_LE(highestAtFinish, 0.45);
    EXPECT_GE(shown.highest, 0.3);
    EXPECT_LE(shown.highest, 0.45) << "a picture past the end time was shown";
    EXPECT_EQ(finished, 1);
}

// The close's abort request ends the stalled open at once, not after the time-out.
TEST_F(PlayerFaultsTest, CloseDuringAStalledNonBlockingOpenEndsPromptly) {
    testsupport::SilentListener server;
    TAVPlayer player;
    player.SetTimeout(60);
    player.OpenMovie("http://127.0.0.1:" + std::to_string(server.Port()) + "/live.ts", false,
                     false);
    PumpUntil([] { return false; }, 200ms);
    const auto began = std::chrono::steady_clock::now();
    player.CloseMovie();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2000ms * kSlowdown);
    EXPECT_FALSE(player.Playing());
}

// An attached picture (cover art) is queued once, and again after a seek.
TEST_F(PlayerFaultsTest, AttachedPictureIsQueuedOncePerPosition) {
    TAVPlayer player;
    ShownPictures shown;
    shown.Attach(player);
    player.OpenMovie(playertest::MediaPath("cover.mp3"), false, true);
    ASSERT_GE(player.VideoStreamIndex(), 0);
    ASSERT_TRUE(PumpUntil([&] { return shown.count >= 1; }, 5000ms * kSlowdown));
    PumpUntil([&] { return player.Position() > 0.6; }, 5000ms * kSlowdown);
    EXPECT_EQ(shown.count, 1);
    player.SetPosition(0.1);
    EXPECT_TRUE(PumpUntil([&] { return shown.count >= 2; }, 5000ms * kSlowdown));
    PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(shown.count, 2);
}

// With the pictures or the external clock as master, the sound follows it: the correction of
// the sound (resampler compensation) and the external clock's speed keep the clocks together.
struct MasterCase {
    const char* name;
    TAVClock clock;
    int expectedSync;
};

class MasterClockTest : public PlayerFaultsTest, public testing::WithParamInterface<MasterCase> {};

TEST_P(MasterClockTest, SoundAndPicturesStayWithTheMaster) {
    PLAYERTEST_RUNS_ALONE();
    const MasterCase c = GetParam();
    const playertest::LatenessMeter
        lateness;  // what the machine took from the player's threads too
    TAVPlayer player;
    player.SetClockType(c.clock);
    player.OpenMovie(playertest::MediaPath("seek10.mp4"), false, true);
    EXPECT_EQ(TAVPlayerProbe::MasterSyncType(player), c.expectedSync);
    // A late start (a busy machine) may leave the sound behind at first: the correction, at most a
    // tenth of each frame, then brings it nearer and never lets it drift further away.
    const auto gaps = [&] {
        const double master = TAVPlayerProbe::MasterClock(player);
        return std::make_pair(std::fabs(TAVPlayerProbe::SoundClock(player).GetClock() - master),
                              std::fabs(TAVPlayerProbe::VideoClock(player).GetClock() - master));
    };
    ASSERT_TRUE(PumpUntil([&] { return player.Position() > 1.0; }, 15000ms * kSlowdown))
        << player.Position();
    const auto early = gaps();
    ASSERT_TRUE(PumpUntil([&] { return player.Position() > 4.0; }, 20000ms * kSlowdown))
        << player.Position();
    const auto late = gaps();
    EXPECT_NE(TAVPlayerProbe::Resampler(player),
              nullptr);  // the sound went through the resampler it corrects with
    PLAYERTEST_SKIP_TIME_CHECKS_IF_SANITIZED();
    const double allowed = 0.05 + lateness.Worst();
    EXPECT_LE(late.first, std::max(early.first, 0.1) + allowed)
        << "sound " << early.first << " then " << late.first;
    EXPECT_LE(late.second, std::max(early.second, 0.1) + allowed)
        << "pictures " << early.second << " then " << late.second;
}

INSTANTIATE_TEST_SUITE_P(
    Masters, MasterClockTest,
    testing::Values(MasterCase{"Video", clVideo, TAVPlayerProbe::kSyncVideo},
                    MasterCase{"External", clExternal, TAVPlayerProbe::kSyncExternal}),
    [](const testing::TestParamInfo<MasterCase>& c) { return std::string(c.param.name); });

// The display statistics count the passes since the open and start again with the next one.
TEST_F(PlayerFaultsTest, FpsCountsDisplayPassesSinceTheOpen) {
    TAVPlayer player;
    EXPECT_EQ(player.FPS(), 0.0);
    player.OpenMovie(playertest::MediaPath("seek10.mp4"), false, true);
    ASSERT_TRUE(PumpUntil([&] { return player.Position() > 1.5; }, 10000ms * kSlowdown));
    EXPECT_GT(player.FPS(),
              5.0);  // at least the 25 pictures a second less what a busy machine drops
    EXPECT_GT(TAVPlayerProbe::DisplayPasses(player), 10);
    player.CloseMovie();
    EXPECT_EQ(player.FPS(), 0.0);
    EXPECT_EQ(TAVPlayerProbe::DisplayPasses(player), 0);
}

// The getters read under the lock (or from the copy) that the switching read thread writes with:
// ThreadSanitizer finds no race while the sound track changes back and forth.
TEST_F(PlayerFaultsTest, GettersWhileTheSoundTrackSwitches) {
    TAVPlayer player;
    player.OpenMovie(playertest::MediaPath("twoaudio.mkv"), false, true);
    std::size_t lines = 0;
    int width = 0;
    for (int round = 0; round < 6; ++round) {
        player.SetAudioStreamIndex(round % 2 == 0 ? 1 : 0);
        ASSERT_TRUE(PumpUntil(
            [&] {
                lines += player.Metadatas().size();
                width = std::max(width, player.VideoWidth() + player.VideoHeight());
                return player.Playing() && !TAVPlayerProbe::SoundSwitchPending(player) &&
                       player.ProgramCount() >= 0 && !player.IsStreamed() &&
                       player.GetProtocol() != nullptr;
            },
            5000ms * kSlowdown));
    }
    EXPECT_GT(lines, 0u);
    EXPECT_GT(width, 0);
    EXPECT_EQ(player.AudioStreamIndex(), 0);
}

}  // namespace
