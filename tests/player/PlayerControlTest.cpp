// The controls of an open movie: position, seeking, pause, step, stream and program switches.
#include "client/player/engine/AVPlayer.h"
#include "client/player/engine/SeekRules.h"
#include "client/player/sound/SoundDevice.h"
#include "tests/player/PlayerProbe.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits for an event: generous, so that a busy machine only makes the test take longer.
constexpr auto kEventLimit = 30000ms;

using playertest::WaitFor;

// ---- the pure rules ----

TEST(SeekRulesTest, PositionFromTheMasterClock) {
    struct Case {
        double clock;
        std::int64_t start;
        double duration;
        double expected;
    } cases[] = {
        {50.0, 0, 100.0, 50.0},       {std::nan(""), 0, 100.0, 0.0},  // unknown clock
        {120.0, 0, 100.0, 100.0},                                     // capped by the duration
        {5.0, 10000000, 100.0, 0.0},                                  // before the start
        {15.0, 10000000, 100.0, 5.0}, {5000.0, 0, -1.0, 5000.0},      // a live input: never capped
        {1e9, 0, -1.0, 1e9},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(seekrules::PlayPosition(c.clock, c.start, c.duration), c.expected)
            << c.clock;
    }
    EXPECT_EQ(seekrules::PlayStart(AV_NOPTS_VALUE, AV_NOPTS_VALUE), 0);
    EXPECT_EQ(seekrules::PlayStart(AV_NOPTS_VALUE, 1400000), 1400000);
    EXPECT_EQ(seekrules::PlayStart(2000000, 1400000), 2000000);
}

TEST(SeekRulesTest, RequestForANewPosition) {
    struct Case {
        double x, cur;
        std::int64_t startTime, inputStart;
        std::int64_t target, rel;
    } cases[] = {
        {30.0, 50.0, AV_NOPTS_VALUE, 0, 30000000, -20000000},     // back from 50 s
        {60.0, 50.0, AV_NOPTS_VALUE, 0, 60000000, 10000000},      // forward by 10 s
        {0.0, 9.5, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0, -9500000},  // a loop's restart
        {2.0, 1.0, AV_NOPTS_VALUE, 1400000, 3400000, 600000},     // input starting at 1.4 s
        {2.0, 1.0, 5000000, 0, 7000000, 1000000},                 // a set start time
    };
    for (const Case& c : cases) {
        const seekrules::TSeekRequest r =
            seekrules::SeekRequestFor(c.x, c.cur, c.startTime, c.inputStart);
        EXPECT_EQ(r.target, c.target) << c.x << " from " << c.cur;
        EXPECT_EQ(r.rel, c.rel) << c.x << " from " << c.cur;
    }
}

// ---- a playing player ----

// Pictures shown (the video clock at each display, the centre's colour) and sound heard.
class PlayerControlTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        player.OnVideoDisplay = [this](TAVPlayer* p, AVFrame* frame) {
            std::lock_guard lock(mutex);
            shown.push_back(
                {TAVPlayerProbe::VideoClock(*p).pts(), CentreColour(frame), PlayerNow()});
        };
        player.OnAudioBuffer = [this](TAVPlayer*, std::uint8_t*, int size) { heardBytes += size; };
    }
    void TearDown() override {
        player.CloseMovie();
        sounddevice::CloseSoundDevice();
    }
    struct Shown {
        double pts;
        std::uint32_t colour;  // 0xRRGGBB
        double at;             // when it was shown (PlayerNow)
    };
    static std::uint32_t CentreColour(const AVFrame* frame) {
        if (!frame || !frame->data[0]) {
            return 0;
        }
        const std::uint8_t* px =
            frame->data[0] + (frame->height / 2) * frame->linesize[0] + (frame->width / 2) * 4;
        return (std::uint32_t{px[2]} << 16) | (std::uint32_t{px[1]} << 8) | px[0];
    }
    std::size_t ShownCount() {
        std::lock_guard lock(mutex);
        return shown.size();
    }
    std::vector<Shown> ShownSince(std::size_t from) {
        std::lock_guard lock(mutex);
        return std::vector<Shown>(shown.begin() + static_cast<long>(std::min(from, shown.size())),
                                  shown.end());
    }
    void Open(const std::string& movie, bool paused = false) {
        player.OpenMovie(playertest::MediaPath(movie), paused, true);
    }

    TAVPlayer player;
    std::mutex mutex;
    std::vector<Shown> shown;
    std::atomic<long> heardBytes{0};
};

TEST_F(PlayerControlTest, SeekShowsThePictureAtTheKeyFrameBeforeTheTarget) {
    Open("seek10.mp4");
    ASSERT_TRUE(WaitFor([&] { return player.Position() > 0.3; }, kEventLimit));
    const std::size_t before = ShownCount();
    player.SetPosition(6.5);
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto after = ShownSince(before);
            return std::any_of(after.begin(), after.end(),
                               [](const Shown& s) { return s.pts >= 5.9; });
        },
        kEventLimit));
    std::this_thread::sleep_for(300ms);
    const std::vector<Shown> after = ShownSince(before);
    const auto first =
        std::find_if(after.begin(), after.end(), [](const Shown& s) { return s.pts >= 5.9; });
    EXPECT_GE(first->pts, 6.0);
    EXPECT_LE(first->pts, 6.5);
    // Nothing from before the seek once the new pictures come, and no picture skipped at the
    // flush is shown (it would come with the video clock unknown).
    EXPECT_TRUE(std::all_of(first, after.end(), [](const Shown& s) { return s.pts >= 5.9; }));
    EXPECT_TRUE(
        std::none_of(after.begin(), after.end(), [](const Shown& s) { return std::isnan(s.pts); }));
    // The position goes on from the picture shown, by no more than the time since it was shown
    // (less on a busy machine), give or take the pacing's threshold of a picture and more.
    const double since = PlayerNow() - first->at;
    const double position = player.Position();
    EXPECT_GE(position, first->pts - 0.1) << "shown " << since << " s ago";
    EXPECT_LE(position, first->pts + since + 0.1) << "shown " << since << " s ago";
}

TEST_F(PlayerControlTest, ForwardRequestLandsAtOrAfterTheTarget) {
    player.SetSeekPositionMode(spForwardRequest);
    Open("seek10.mp4");
    ASSERT_TRUE(WaitFor([&] { return player.Position() > 0.3; }, kEventLimit));
    const std::size_t before = ShownCount();
    player.SetPosition(6.5);
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto after = ShownSince(before);
            return std::any_of(after.begin(), after.end(),
                               [](const Shown& s) { return s.pts >= 5.9; });
        },
        kEventLimit));
    const std::vector<Shown> after = ShownSince(before);
    const auto first =
        std::find_if(after.begin(), after.end(), [](const Shown& s) { return s.pts >= 5.9; });
    EXPECT_GE(first->pts, 6.5);
}

TEST_F(PlayerControlTest, SeekWhilePausedShowsExactlyOnePicture) {
    Open("seek10.mp4");
    ASSERT_TRUE(WaitFor([&] { return player.Position() > 0.3; }, kEventLimit));
    player.Pause();
    std::this_thread::sleep_for(100ms);
    const std::size_t before = ShownCount();
    player.SetPosition(3.0);
    EXPECT_TRUE(WaitFor([&] { return ShownCount() > before && TAVPlayerProbe::Step(player) == 0; },
                        kEventLimit));
    std::this_thread::sleep_for(500ms);
    const std::vector<Shown> after = ShownSince(before);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_GE(after[0].pts, 3.0);
    EXPECT_LT(after[0].pts, 3.1);
    EXPECT_TRUE(player.Paused());
}

// The position after a seek is the target until a picture there is shown, then that picture's
// time; paused, it stays there (a highlight marked then is stored there), and playback goes on
// from it.
TEST_F(PlayerControlTest, PositionAfterASeekIsWhereItLanded) {
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        Open("seek10.mp4");
        ASSERT_TRUE(WaitFor([&] { return player.Position() > 0.3; }, kEventLimit));
        if (paused) {
            player.Pause();
        }
        std::this_thread::sleep_for(100ms);
        const std::size_t before = ShownCount();
        player.SetPosition(3.0);
        EXPECT_NEAR(player.Position(), 3.0, 1e-6);
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto after = ShownSince(before);
                return TAVPlayerProbe::Step(player) == 0 &&
                       std::any_of(after.begin(), after.end(),
                                   [](const Shown& s) { return s.pts >= 2.9; });
            },
            kEventLimit));
        const std::vector<Shown> after = ShownSince(before);
        const auto first =
            std::find_if(after.begin(), after.end(), [](const Shown& s) { return s.pts >= 2.9; });
        if (paused) {
            std::this_thread::sleep_for(300ms);
            EXPECT_NEAR(player.Position(), first->pts, 1e-6);
            player.Play();
        }
        // Playing, it goes on from the picture shown, by no more than the time since.
        const double since = PlayerNow() - first->at;
        const double position = player.Position();
        EXPECT_GE(position, first->pts - 0.1);
        EXPECT_LE(position, first->pts + since + 0.1);
        EXPECT_TRUE(WaitFor([&] { return player.Position() > first->pts + 0.3; }, kEventLimit));
        player.CloseMovie();
    }
}

// Paused after a seek has landed, with sound, the position is the picture shown, also once steps
// have played sound at the new place: the sound clock then has a value there, but paused it tells
// the sound played ahead of the picture (the device's buffers), not what is shown.
TEST_F(PlayerControlTest, PausedAfterASeekThePositionIsThePictureShownNotTheSoundClock) {
    Open("seek10.mp4");
    ASSERT_TRUE(WaitFor([&] { return player.Position() > 0.3; }, kEventLimit));
    ASSERT_TRUE(TAVPlayerProbe::AudioSelected(player));
    player.Pause();
    std::this_thread::sleep_for(100ms);
    std::size_t before = ShownCount();
    player.SetPosition(3.0);
    for (int step = 0; step <= 3; ++step) {
        SCOPED_TRACE(step);
        if (step > 0) {
            before = ShownCount();
            player.StepForward();
        }
        ASSERT_TRUE(
            WaitFor([&] { return TAVPlayerProbe::Step(player) == 0 && ShownCount() > before; },
                    kEventLimit));
        std::this_thread::sleep_for(100ms);
        const double shownPts = ShownSince(before).back().pts;
        // The video clock read at the display ran on for microseconds before the pause.
        EXPECT_NEAR(player.Position(), shownPts, 0.001);
        if (step > 0) {
            // The case the rule is for: the master clock is known at the new place.
            const TClock& sound = TAVPlayerProbe::SoundClock(player);
            EXPECT_FALSE(std::isnan(sound.GetClock()));
            EXPECT_GT(std::abs(sound.GetClock() - shownPts), 0.001);
        }
        EXPECT_TRUE(player.Paused());
    }
    const double held = player.Position();
    player.Play();
    EXPECT_TRUE(WaitFor([&] { return player.Position() > held + 0.3; }, kEventLimit));
}

TEST_F(PlayerControlTest, SecondRequestWhileOneIsPendingIsDropped) {
    // No read thread takes the request here, so it stays pending.
    TAVPlayerProbe::StreamSeek(player, 5000000, 1000000);
    TAVPlayerProbe::StreamSeek(player, 7000000, 3000000);
    EXPECT_TRUE(TAVPlayerProbe::SeekPending(player));
    const auto [pos, rel] = TAVPlayerProbe::PendingSeek(player);
    EXPECT_EQ(pos, 5000000);
    EXPECT_EQ(rel, 1000000);
}

TEST_F(PlayerControlTest, PauseHoldsThePositionAndResumesWithoutAJump) {
    Open("seek10.mp4");
    ASSERT_TRUE(WaitFor([&] { return player.Position() > 0.5; }, kEventLimit));
    player.Pause();
    player.Pause();  // a second pause changes nothing
    EXPECT_TRUE(player.Paused());
    std::this_thread::sleep_for(50ms);
    const double held = player.Position();
    const long heard = heardBytes;
    std::this_thread::sleep_for(500ms);
    EXPECT_NEAR(player.Position(), held, 0.010);
    EXPECT_EQ(heardBytes, heard);  // only silence while paused
    player.Play();
    const double resumed = player.Position();
    EXPECT_NEAR(resumed, held, 0.030);
    player.Play();  // playing already: nothing
    EXPECT_FALSE(player.Paused());
    EXPECT_TRUE(
        WaitFor([&] { return player.Position() > held + 0.1; }, kEventLimit));  // it plays again
}

// Pauses shorter than a picture's duration, in quick succession: the pictures go on in the time
// played between them, and the video clock holds through each pause instead of running on.
TEST_F(PlayerControlTest, PausesInQuickSuccessionGoOnShowingPictures) {
    Open("seek10.mp4");
    ASSERT_TRUE(WaitFor([&] { return ShownCount() > 5; }, kEventLimit));
    const std::size_t before = ShownCount();
    const double start = PlayerNow();
    double played = 0;
    for (int i = 0; i < 100; ++i) {
        player.Pause();
        std::this_thread::sleep_for(10ms);
        const double resumed = PlayerNow();
        player.Play();
        std::this_thread::sleep_for(30ms);
        played += PlayerNow() - resumed;
    }
    // 25 pictures a second of the time played; a third of them is far from none.
    EXPECT_GT(static_cast<double>(ShownCount() - before), played * 25 / 3)
        << "in " << PlayerNow() - start << " s, " << played << " s of it played";
    player.Pause();
    const double held = TAVPlayerProbe::VideoClock(player).GetClock();
    std::this_thread::sleep_for(200ms);
    player.Play();
    EXPECT_NEAR(TAVPlayerProbe::VideoClock(player).GetClock(), held, 0.02);
}

// A pause asked for while no movie is open is not carried into the next open: opened not paused,
// the movie plays.
TEST_F(PlayerControlTest, PauseWithNothingOpenDoesNotHoldTheNextMovie) {
    for (const bool closedBefore : {false, true}) {
        SCOPED_TRACE(closedBefore ? "after a close" : "before the first open");
        if (closedBefore) {
            Open("seek10.mp4");
            player.CloseMovie();
        }
        player.Pause();
        const std::size_t before = ShownCount();
        Open("seek10.mp4");
        EXPECT_FALSE(player.Paused());
        EXPECT_TRUE(WaitFor([&] { return player.Position() > 0.5 && ShownCount() > before + 5; },
                            kEventLimit))
            << "position " << player.Position() << ", pictures " << ShownCount() - before;
        player.CloseMovie();
    }
}

struct StepCase {
    const char* name;
    const char* movie;
    bool disableAudio;
    std::size_t pictures;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenPausedTest : public PlayerControlTest, public testing::WithParamInterface<StepCase> {
protected:
    // Opened paused: the first picture only (none without pictures), still paused, the position
    // held; a step shows one more.
    void ExpectTheFirstPictureAndPaused(const StepCase& c);
};

TEST_P(OpenPausedTest, ShowsTheFirstPictureAndStaysPaused) {
    const StepCase& c = GetParam();
    player.SetDisableAudio(c.disableAudio);
    Open(c.movie, true);
    ExpectTheFirstPictureAndPaused(c);
}

// The opening thread may come back late from starting the threads (a busy machine): the pause
// holds from their start all the same.
TEST_P(OpenPausedTest, ShowsTheFirstPictureWhenTheOpeningThreadIsSlow) {
    const StepCase& c = GetParam();
    player.SetDisableAudio(c.disableAudio);
    TAVPlayerProbe::StreamOpenedHook(player) = [] { std::this_thread::sleep_for(500ms); };
    Open(c.movie, true);
    ExpectTheFirstPictureAndPaused(c);
}

void OpenPausedTest::ExpectTheFirstPictureAndPaused(const StepCase& c) {
    EXPECT_TRUE(
        WaitFor([&] { return TAVPlayerProbe::Step(player) == 0 && ShownCount() >= c.pictures; },
                kEventLimit));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(player.Paused());
    EXPECT_EQ(TAVPlayerProbe::Step(player), 0);
    EXPECT_EQ(ShownCount(), c.pictures);
    const double held = player.Position();
    std::this_thread::sleep_for(300ms);
    EXPECT_NEAR(player.Position(), held, 0.010);
    EXPECT_EQ(ShownCount(), c.pictures);
    // A step from there shows one more picture and pauses again.
    if (c.pictures > 0) {
        player.StepForward();
        EXPECT_TRUE(
            WaitFor([&] { return TAVPlayerProbe::Step(player) == 0 && ShownCount() > c.pictures; },
                    kEventLimit));
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(player.Paused());
        EXPECT_EQ(ShownCount(), c.pictures + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, OpenPausedTest,
                         testing::Values(StepCase{"VideoAndSound", "seek10.mp4", false, 1},
                                         StepCase{"VideoOnly", "seek10.mp4", true, 1},
                                         StepCase{"SoundOnly", "mono22k.wav", false, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PlayerControlTest, SoundOnlyOpenedPausedHearsNoMoreThanOneFrame) {
    Open("mono22k.wav", true);
    EXPECT_TRUE(WaitFor([&] { return TAVPlayerProbe::Step(player) == 0; }, kEventLimit));
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(player.Paused());
    EXPECT_LT(heardBytes, 44100 * 4 / 2);  // far less than the 600 ms it would have played
}

// ---- stream and program switches ----

struct SetterCase {
    const char* name;
    std::function<void(TAVPlayer&)> set;
    const char* message;
};

void PrintTo(const SetterCase& c, std::ostream* os) {
    *os << c.name;
}

class InvalidSetterTest : public PlayerControlTest,
                          public testing::WithParamInterface<SetterCase> {};

TEST_P(InvalidSetterTest, RefusesAndChangesNothing) {
    const SetterCase& c = GetParam();
    Open("twoaudio.mkv");
    const int video = player.VideoStreamIndex();
    const int sound = player.AudioStreamIndex();
    const int subtitle = player.SubtitleStreamIndex();
    try {
        c.set(player);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(player.VideoStreamIndex(), video);
    EXPECT_EQ(player.AudioStreamIndex(), sound);
    EXPECT_EQ(player.SubtitleStreamIndex(), subtitle);
    EXPECT_FALSE(TAVPlayerProbe::VideoSwitchPending(player) ||
                 TAVPlayerProbe::SoundSwitchPending(player) ||
                 TAVPlayerProbe::SubtitleSwitchPending(player));
}

INSTANTIATE_TEST_SUITE_P(
    Setters, InvalidSetterTest,
    testing::Values(SetterCase{"SoundBeyondTheList", [](TAVPlayer& p) { p.SetAudioStreamIndex(5); },
                               "Invalid Audio Stream Index"},
                    SetterCase{"SoundNegative", [](TAVPlayer& p) { p.SetAudioStreamIndex(-1); },
                               "Invalid Audio Stream Index"},
                    SetterCase{"VideoBeyondTheList", [](TAVPlayer& p) { p.SetVideoStreamIndex(1); },
                               "Invalid Video Stream Index"},
                    SetterCase{"SubtitleWithoutSubtitles",
                               [](TAVPlayer& p) { p.SetSubtitleStreamIndex(0); },
                               "Invalid Subtitle Stream Index"},
                    SetterCase{"ProgramWithoutPrograms", [](TAVPlayer& p) { p.SetProgramIndex(0); },
                               "Invalid Program Index"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PlayerControlTest, SoundSetterWithoutSoundStreamRefuses) {
    player.SetDisableAudio(true);
    Open("twoaudio.mkv");
    ASSERT_EQ(player.AudioStreamIndex(), -1);
    EXPECT_THROW(player.SetAudioStreamIndex(1), std::runtime_error);
    EXPECT_EQ(player.AudioStreamIndex(), -1);
}

// Zero crossings per second of the left channel: the tone's frequency.
double ToneOf(const std::vector<std::int16_t>& samples) {
    int crossings = 0;
    for (std::size_t i = 2; i < samples.size(); i += 2) {
        if ((samples[i - 2] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    return crossings / 2.0 / (static_cast<double>(samples.size()) / 2 / 44100.0);
}

TEST_F(PlayerControlTest, SoundTrackSwitchChangesTheToneAndTheMetadata) {
    std::mutex toneMutex;
    std::vector<std::pair<double, double>> tones;  // time, frequency of each 1024-frame block
    std::vector<std::int16_t> block;
    const playertest::AtScopeEnd closeFirst([this] { player.CloseMovie(); });
    player.OnAudioBuffer = [&](TAVPlayer*, std::uint8_t* buf, int size) {
        const auto* s = reinterpret_cast<const std::int16_t*>(buf);
        block.insert(block.end(), s, s + size / 2);
        while (block.size() >= 2048) {
            const std::vector<std::int16_t> piece(block.begin(), block.begin() + 2048);
            block.erase(block.begin(), block.begin() + 2048);
            std::lock_guard lock(toneMutex);
            tones.emplace_back(PlayerNow(), ToneOf(piece));
        }
    };
    Open("twoaudio.mkv");
    ASSERT_EQ(player.AudioStreamCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return player.Position() > 0.5; }, kEventLimit));
    const double switched = PlayerNow();
    player.SetAudioStreamIndex(1);
    ASSERT_TRUE(WaitFor([&] { return !TAVPlayerProbe::SoundSwitchPending(player); }, kEventLimit));
    const auto is880 = [](const auto& t) { return std::fabs(t.second - 880) < 40; };
    // The new tone, and twenty blocks (0.46 s) of sound after it.
    EXPECT_TRUE(WaitFor(
        [&] {
            std::lock_guard lock(toneMutex);
            const auto first = std::find_if(tones.begin(), tones.end(), is880);
            return first != tones.end() && tones.end() - first > 20;
        },
        kEventLimit));
    std::lock_guard lock(toneMutex);
    const auto first880 = std::find_if(tones.begin(), tones.end(), is880);
    ASSERT_NE(first880, tones.end());
    // Less than half a second of the old track's sound is heard after the switch: what the device
    // had queued, however long the machine took.
    const auto oldAfterSwitch = std::count_if(tones.begin(), first880, [switched](const auto& t) {
        return t.first >= switched && std::fabs(t.second - 440) < 40;
    });
    EXPECT_LT(static_cast<double>(oldAfterSwitch) * 1024 / 44100, 0.5)
        << oldAfterSwitch << " blocks of 440 Hz";
    EXPECT_TRUE(std::none_of(first880, tones.end(), [](const auto& t) {
        return std::fabs(t.second - 440) < 40;
    })) << "440 Hz after the switch";
    const std::vector<std::string> metadata = player.Metadatas();
    EXPECT_NE(std::find(metadata.begin(), metadata.end(), "language=ger"), metadata.end());
    EXPECT_EQ(std::find(metadata.begin(), metadata.end(), "language=eng"), metadata.end());
}

TEST_F(PlayerControlTest, VideoTrackSwitchChangesTheColourAndKeepsThePosition) {
    Open("twovideo.mkv");
    ASSERT_EQ(player.VideoStreamCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return player.Position() > 1.2; }, kEventLimit));
    const double at = player.Position();
    const std::size_t before = ShownCount();
    player.SetVideoStreamIndex(1);
    const auto blue = [](const Shown& s) {
        return (s.colour & 0xff) > 200 && (s.colour >> 16) < 50;
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto after = ShownSince(before);
            return std::any_of(after.begin(), after.end(), blue);
        },
        kEventLimit));
    const auto after = ShownSince(before);
    const auto firstBlue = std::find_if(after.begin(), after.end(), blue);
    EXPECT_NEAR(firstBlue->pts, at, 1.0);  // within one GOP
}

TEST_F(PlayerControlTest, ProgramSwitchPlaysTheOtherProgram) {
    Open("twoprog.ts");
    ASSERT_EQ(player.ProgramCount(), 3);
    EXPECT_EQ(player.GetProgramName(0), "First");
    EXPECT_EQ(player.GetProgramName(1), "Second");
    EXPECT_EQ(player.GetProgramName(2), "Radio");
    EXPECT_EQ(player.GetProgramName(3), "");
    ASSERT_TRUE(WaitFor([&] { return ShownCount() > 3; }, kEventLimit));
    const int video = player.VideoStreamIndex();
    const int sound = player.AudioStreamIndex();

    // The sound-only program is refused as a whole.
    EXPECT_THROW(player.SetProgramIndex(2), std::runtime_error);
    EXPECT_EQ(player.VideoStreamIndex(), video);
    EXPECT_EQ(player.AudioStreamIndex(), sound);
    EXPECT_FALSE(TAVPlayerProbe::VideoSwitchPending(player) ||
                 TAVPlayerProbe::SoundSwitchPending(player));
    EXPECT_THROW(player.SetProgramIndex(3), std::runtime_error);

    const int other = video == 0 ? 1 : 0;
    player.SetProgramIndex(other);
    EXPECT_EQ(player.VideoStreamIndex(), other);
    const std::size_t before = ShownCount();
    const std::uint32_t wanted = other == 1 ? 0x0000ff : 0xff0000;
    const auto isWanted = [wanted](const Shown& s) {
        const int r = (s.colour >> 16) & 0xff, b = s.colour & 0xff;
        return wanted == 0x0000ff ? (b > 200 && r < 50) : (r > 200 && b < 50);
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto after = ShownSince(before);
            return std::any_of(after.begin(), after.end(), isWanted);
        },
        kEventLimit));
}

TEST_F(PlayerControlTest, LoopRestartsAtTheEnd) {
    int finished = 0;
    player.OnPlaybackFinished = [&](TAVPlayer*) { ++finished; };
    player.SetLoop(true);
    Open("av.mp4");
    // The state timer's ticks, as the user-interface thread runs them.
    WaitFor(
        [&] {
            TAVPlayerProbe::StateTimerTick(player);
            return finished >= 3;
        },
        kEventLimit);
    EXPECT_EQ(finished, 3);
}

TEST_F(PlayerControlTest, WithoutInputThePositionIsZeroAndSeeksNothing) {
    EXPECT_EQ(player.Position(), 0.0);
    player.SetPosition(5.0);
    EXPECT_FALSE(TAVPlayerProbe::SeekPending(player));
    player.SetProgramIndex(1);  // no input: nothing
}

}  // namespace
