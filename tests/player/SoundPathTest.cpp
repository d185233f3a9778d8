// The sound device and the sound path of a playing player, heard through SDL's dummy and disk
// drivers.
#include "client/player/engine/AVPlayer.h"
#include "client/player/sound/SoundDevice.h"
#include "tests/player/PlayerProbe.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Timing.h"
#include "tests/player/Waits.h"
#include "tests/support/TempPath.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

using playertest::kSanitized;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

using playertest::WaitFor;

// Each test starts from a closed device with no rate chosen.
class SoundPathTest : public testing::Test {
protected:
    void SetUp() override {
        sounddevice::CloseSoundDevice();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        sounddevice::CloseSoundDevice();
        sounddevice::SetMixerOpen(nullptr);
        if (!capture.empty()) {
            std::filesystem::remove(capture);
        }
    }
    // The disk driver writes what the device plays; 23 ms per chunk keeps it near real time. The
    // file is this test's own: a name from the process id alone was shared with a test of
    // another pid namespace (another container with the same temporary folder), whose sound
    // then came into the capture, or which removed it.
    void CaptureSound() {
        if (!capture.empty()) std::filesystem::remove(capture);
        capture = testsupport::UniqueTempFile("tavrolan-sound", ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "23", 1);
    }
    // Plays the movie to its end (and the sound still queued after it), then closes it.
    // The end: the decoders finished and the mixer has had no sound for 300 ms.
    void PlayToEnd(TAVPlayer& player, const std::string& movie, std::chrono::milliseconds limit) {
        std::atomic<double> lastHeard{PlayerNow()};
        TAVOnAudioBufferEvent handler = player.OnAudioBuffer;
        player.OnAudioBuffer = [&lastHeard, handler](TAVPlayer* sender, std::uint8_t* buf,
                                                     int size) {
            lastHeard = PlayerNow();
            if (handler) {
                handler(sender, buf, size);
            }
        };
        player.OpenMovie(playertest::MediaPath(movie), false, true);
        EXPECT_TRUE(WaitFor(
            [&] { return TAVPlayerProbe::EndDecoded(player) && PlayerNow() - lastHeard > 0.3; },
            limit));
        player.CloseMovie();
        player.OnAudioBuffer = handler;
    }
    std::vector<std::uint8_t> StopCapture() {
        sounddevice::CloseSoundDevice();
        return ReadFile(capture);
    }
    std::string capture;
};

// Offset of needle in haystack, or -1.
long Find(const std::vector<std::uint8_t>& haystack, const std::uint8_t* needle, std::size_t size) {
    const auto it = std::search(haystack.begin(), haystack.end(), needle, needle + size);
    return it == haystack.end() ? -1 : static_cast<long>(it - haystack.begin());
}

// Two captures, of this process or of any other, never write into one file.
TEST_F(SoundPathTest, EachCaptureHasAFileOfItsOwn) {
    CaptureSound();
    const std::string first = capture;
    EXPECT_TRUE(std::filesystem::exists(first));  // taken at once: no other process gets the name
    const std::string kept = first + ".kept";
    std::filesystem::rename(first, kept);
    CaptureSound();
    EXPECT_NE(capture, first);
    std::filesystem::remove(kept);
}

int RefusedRate = 0;
int OpenAttempts = 0;
int RefuseOneRate(int frequency, std::uint16_t format, int channels, int chunksize) {
    ++OpenAttempts;
    if (frequency == RefusedRate) {
        SDL_SetError("rate refused");
        return -1;
    }
    return Mix_OpenAudio(frequency, format, channels, chunksize);
}
int RefuseEveryRate(int, std::uint16_t, int, int) {
    SDL_SetError("no sound card");
    return -1;
}

TEST_F(SoundPathTest, DeviceFallsBackToTheNextRateAndKeepsIt) {
    RefusedRate = 44100;
    OpenAttempts = 0;
    sounddevice::SetMixerOpen(RefuseOneRate);
    TAVPlayer first;
    TAVPlayer second;
    first.OpenMovie(playertest::MediaPath("pcm44k.wav"), false, true);
    second.OpenMovie(playertest::MediaPath("mono22k.wav"), false, true);
    EXPECT_EQ(sounddevice::ChosenRate(), 48000);
    EXPECT_EQ(TAVPlayerProbe::SoundTarget(first).freq, 48000);
    EXPECT_EQ(TAVPlayerProbe::SoundTarget(second).freq, 48000);
    EXPECT_EQ(TAVPlayerProbe::DeviceBufferBytes(first), 16384);
    EXPECT_EQ(TAVPlayerProbe::SoundTarget(first).bytes_per_sec, 4 * 48000);
    EXPECT_NEAR(TAVPlayerProbe::SoundDiffThreshold(first), 16384.0 / (4 * 48000), 1e-12);
    EXPECT_EQ(OpenAttempts, 2);  // the device opened once, for both
    EXPECT_GE(TAVPlayerProbe::MixerChannel(first), 0);
    EXPECT_GE(TAVPlayerProbe::MixerChannel(second), 0);
    EXPECT_NE(TAVPlayerProbe::MixerChannel(first), TAVPlayerProbe::MixerChannel(second));
    first.CloseMovie();
    EXPECT_EQ(TAVPlayerProbe::MixerChannel(first), -1);
    EXPECT_EQ(TAVPlayerProbe::MixerChunk(first), nullptr);
    // The device stays open for the other player and for later ones.
    EXPECT_TRUE(sounddevice::DeviceOpen());
    second.CloseMovie();
    EXPECT_TRUE(sounddevice::DeviceOpen());
}

TEST_F(SoundPathTest, NoRateOpensFailsTheOpen) {
    sounddevice::SetMixerOpen(RefuseEveryRate);
    TAVPlayer player;
    try {
        player.OpenMovie(playertest::MediaPath("pcm44k.wav"), false, true);
        FAIL() << "the open succeeded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("SDL_OpenAudio:no sound card"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(sounddevice::ChosenRate(), 0);
    EXPECT_FALSE(sounddevice::DeviceOpen());
}

TEST_F(SoundPathTest, NoFreeMixerChannelFailsTheOpen) {
    sounddevice::OpenSoundDevice();
    Mix_AllocateChannels(0);
    TAVPlayer player;
    try {
        player.OpenMovie(playertest::MediaPath("pcm44k.wav"), false, true);
        FAIL() << "the open succeeded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no free channel available"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(TAVPlayerProbe::MixerChannel(player), -1);
    EXPECT_EQ(TAVPlayerProbe::MixerChunk(player), nullptr);
    Mix_AllocateChannels(MIX_CHANNELS);
}

// The longest run of silent sample frames between the first and the last sound.
std::size_t LongestSilenceInside(const std::vector<std::uint8_t>& bytes) {
    const std::vector<std::int16_t> samples = Samples(bytes);
    const std::size_t frames = samples.size() / 2;
    std::size_t first = 0;
    while (first < frames && samples[2 * first] == 0 && samples[2 * first + 1] == 0) {
        ++first;
    }
    std::size_t last = frames;
    while (last > first && samples[2 * (last - 1)] == 0 && samples[2 * (last - 1) + 1] == 0) {
        --last;
    }
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t i = first; i < last; ++i) {
        run = samples[2 * i] == 0 && samples[2 * i + 1] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The device plays silence for as long as the player is paused, and sound again once it plays:
// the silence inside the capture lasts from the pause to the sound heard after it.
TEST_F(SoundPathTest, PausedPlayerIsSilent) {
    PLAYERTEST_RUNS_ALONE();
    CaptureSound();
    double paused = 0;  // seconds from Pause to Play
    double silent = 0;  // seconds from Pause to the sound heard after Play
    double late = 0;
    const double opened = PlayerNow();
    {
        const playertest::LatenessMeter lateness;
        TAVPlayer player;
        std::atomic<long> heardBytes{0};
        player.OnAudioBuffer = [&](TAVPlayer*, std::uint8_t*, int size) { heardBytes += size; };
        player.OpenMovie(playertest::MediaPath("pace.mp4"), false, true);
        ASSERT_TRUE(WaitFor([&] { return player.Position() > 0.5; }, 30000ms));
        player.Pause();
        const double pausedAt = PlayerNow();
        std::this_thread::sleep_for(600ms);
        const long heardWhilePaused = heardBytes;
        player.Play();
        paused = PlayerNow() - pausedAt;
        // A device buffer's worth of sound (23 ms) heard after Play.
        ASSERT_TRUE(WaitFor([&] { return heardBytes > heardWhilePaused + 4096; }, 30000ms));
        silent = PlayerNow() - pausedAt;
        std::this_thread::sleep_for(200ms);
        player.CloseMovie();
        late = lateness.Worst();
    }
    const std::vector<std::uint8_t> captured = StopCapture();
    // The disk driver writes a buffer, then sleeps 23 ms: on a busy machine it falls behind real
    // time, and so does the length of the pause it writes.
    const double pace = static_cast<double>(captured.size()) / 4 / 44100.0 / (PlayerNow() - opened);
    const double silence = static_cast<double>(LongestSilenceInside(captured)) / 44100.0;
    PLAYERTEST_SKIP_TIME_CHECKS_IF_SANITIZED();
    // Two device buffers of the disk driver (46 ms) either way: the sound queued before the pause,
    // and the wake-ups of its thread; the machine's own delay of a thread on top.
    EXPECT_GE(silence, std::min(pace, 1.0) * paused - 0.05 - late)
        << "paused " << paused << " s, driver pace " << pace << ", worst delay " << late << " s";
    EXPECT_LE(silence, silent + 0.05 + late)
        << "silent until " << silent << " s, worst delay " << late << " s";
}

// Two 8 s clips joined as they are (the second one's stamps start again) play 16 s, each part at
// its own pace: with the sound as the master, and with the external clock where no sound device
// opens.
TEST_F(SoundPathTest, JoinedClipsPlayEachPartAtItsOwnPace) {
    PLAYERTEST_RUNS_ALONE();
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound output" : "no sound output");
        sounddevice::CloseSoundDevice();
        CaptureSound();
        sounddevice::SetMixerOpen(sound ? nullptr : RefuseEveryRate);
        double first = 0, last = 0, late = 0;
        const double opened = PlayerNow();
        {
            const playertest::LatenessMeter lateness;
            TAVPlayer player;
            std::mutex mutex;
            player.OnVideoDisplay = [&](TAVPlayer*, AVFrame*) {
                std::lock_guard lock(mutex);
                if (first == 0) first = PlayerNow();
                last = PlayerNow();
            };
            player.OpenMovie(playertest::MediaPath("joined.ts"), false, true);
            EXPECT_EQ(TAVPlayerProbe::AudioSelected(player), sound);
            ASSERT_TRUE(WaitFor(
                [&] {
                    std::lock_guard lock(mutex);
                    return TAVPlayerProbe::EndDecoded(player) && last > 0 &&
                           PlayerNow() - last > 1.0;
                },
                60000ms));
            player.CloseMovie();
            late = lateness.Worst();
        }
        const std::vector<std::uint8_t> captured = StopCapture();
        const double pace =
            sound ? static_cast<double>(captured.size()) / 4 / 44100.0 / (PlayerNow() - opened)
                  : 1.0;
        PLAYERTEST_SKIP_TIME_CHECKS_IF_SANITIZED();
        const double played = last - first;
        // 16 s less the first picture's duration; a device behind real time plays longer.
        EXPECT_GE(played, 15.5) << "driver pace " << pace;
        EXPECT_LE(played, 16.0 / std::min(pace, 1.0) + 0.5 + 2 * late)
            << "driver pace " << pace << ", worst delay " << late << " s";
    }
}

struct VolumeCase {
    const char* name;
    double volume;
};

void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundCaptureTest : public SoundPathTest, public testing::WithParamInterface<VolumeCase> {};

// The mixer's volume: SDL scales each sample by volume / 128, truncating.
std::vector<std::uint8_t> Scaled(const std::vector<std::uint8_t>& bytes, int mixerVolume) {
    std::vector<std::int16_t> samples = Samples(bytes);
    for (std::int16_t& s : samples) {
        s = static_cast<std::int16_t>(s * mixerVolume / 128);
    }
    std::vector<std::uint8_t> out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

TEST_P(SoundCaptureTest, PlaysTheSamplesAtTheVolume) {
    const VolumeCase& c = GetParam();
    CaptureSound();
    const std::vector<std::uint8_t> raw = ReadFile(playertest::MediaPath("pcm44k.raw"));
    ASSERT_GT(raw.size(), 40000u);

    std::mutex heardMutex;
    std::vector<std::uint8_t> heard;
    TAVPlayer player;
    player.SetVolume(c.volume);
    player.OnAudioBuffer = [&](TAVPlayer*, std::uint8_t* buf, int size) {
        std::lock_guard lock(heardMutex);
        heard.insert(heard.end(), buf, buf + size);
    };
    PlayToEnd(player, "pcm44k.wav", 30000ms);
    const std::vector<std::uint8_t> captured = StopCapture();
    ASSERT_GT(captured.size(), raw.size());

    // The handler saw exactly the decoded sound, never silence, at every volume.
    {
        std::lock_guard lock(heardMutex);
        EXPECT_TRUE(heard == raw) << heard.size() << " bytes heard of " << raw.size();
    }
    if (c.volume == 0.0) {
        EXPECT_TRUE(
            std::all_of(captured.begin(), captured.end(), [](std::uint8_t b) { return b == 0; }));
        return;
    }
    const std::vector<std::uint8_t> expected = c.volume == 1.0 ? raw : Scaled(raw, 64);
    const long at = Find(captured, expected.data(), 256);
    ASSERT_GE(at, 0) << "the sound's start is not in the capture";
    ASSERT_LE(at + expected.size(), captured.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), captured.begin() + at));
}

INSTANTIATE_TEST_SUITE_P(Volumes, SoundCaptureTest,
                         testing::Values(VolumeCase{"Full", 1.0}, VolumeCase{"Half", 0.5},
                                         VolumeCase{"Silent", 0.0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Bytes from the first to the last sound that is not silence.
std::size_t SoundSpan(const std::vector<std::uint8_t>& bytes) {
    const auto first =
        std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
    const auto last =
        std::find_if(bytes.rbegin(), bytes.rend(), [](std::uint8_t b) { return b != 0; });
    if (first == bytes.end()) {
        return 0;
    }
    return static_cast<std::size_t>(last.base() - first);
}

// The end is reported once the last sound sample has been played (the frames still queued and the
// device's buffers too), and only once, also where the play range ends before the input.
TEST_F(SoundPathTest, TheEndIsReportedOnceAfterTheLastSample) {
    CaptureSound();
    struct Case {
        const char* movie;
        std::int64_t endTime;  // microseconds, AV_NOPTS_VALUE for the input's end
        double length;         // seconds played
    };
    for (const Case& c :
         {Case{"mono8k6s.wav", AV_NOPTS_VALUE, 6.0}, Case{"seek10.mp4", 2000000, 2.0}}) {
        SCOPED_TRACE(c.movie);
        TAVPlayer player;
        player.SetEndTime(c.endTime);
        std::atomic<long> heard{0};
        player.OnAudioBuffer = [&](TAVPlayer*, std::uint8_t*, int size) { heard += size; };
        int finished = 0;
        long heardAtFinish = 0;
        double finishedAfter = 0;
        player.OnPlaybackFinished = [&](TAVPlayer* p) {
            ++finished;
            heardAtFinish = heard;
            EXPECT_TRUE(p->Finished());
        };
        const double opened = PlayerNow();
        player.OpenMovie(playertest::MediaPath(c.movie), false, true);
        // The state timer's ticks, as the user-interface thread runs them.
        ASSERT_TRUE(WaitFor(
            [&] {
                TAVPlayerProbe::StateTimerTick(player);
                if (finished > 0 && finishedAfter == 0) finishedAfter = PlayerNow() - opened;
                return finished > 0;
            },
            30000ms))
            << "end seen " << TAVPlayerProbe::EndDecoded(player) << ", pictures shown "
            << TAVPlayerProbe::PicturesDrained(player) << ", sound played "
            << TAVPlayerProbe::SoundDrained(player) << ", video "
            << TAVPlayerProbe::VideoSelected(player) << ", sound "
            << TAVPlayerProbe::AudioSelected(player);
        const double perSecond = TAVPlayerProbe::SoundTarget(player).bytes_per_sec;
        EXPECT_GE(heardAtFinish / perSecond, c.length - 0.05) << "heard when reported";
        // The device plays close to real time: what it was handed took about that long.
        EXPECT_GE(finishedAfter, c.length * 0.8);
        EXPECT_TRUE(player.Finished());
        WaitFor(
            [&] {
                TAVPlayerProbe::StateTimerTick(player);
                return false;
            },
            1000ms);
        EXPECT_EQ(finished, 1);
        player.CloseMovie();
        EXPECT_FALSE(player.Finished());
    }
}

// The device is fed in real time: a busy machine's late feeding would stretch the span, so it
// runs alone.
TEST_F(SoundPathTest, OtherRatesAndLayoutsLastTheirLength) {
    PLAYERTEST_RUNS_ALONE();
    CaptureSound();
    constexpr std::size_t kSecond = 44100 * 4;
    constexpr std::size_t kChunk = 1024 * 4;
    for (const char* movie : {"mono22k.wav", "surround51.wav"}) {
        {
            TAVPlayer player;
            PlayToEnd(player, movie, 30000ms);
        }
        const std::vector<std::uint8_t> captured = StopCapture();
        const std::size_t span = SoundSpan(captured);
        EXPECT_LE(std::max(span, kSecond) - std::min(span, kSecond), kChunk)
            << movie << ": " << span << " bytes";
    }
}

}  // namespace

namespace {

// A picture is white at its centre (BGRA).
bool WhitePicture(const AVFrame* frame) {
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0) {
        return false;
    }
    const std::uint8_t* px =
        frame->data[0] + (frame->height / 2) * frame->linesize[0] + (frame->width / 2) * 4;
    return px[0] > 200 && px[1] > 200 && px[2] > 200;
}

// Onsets of beeps in interleaved stereo samples: a loud sample after at least 10 ms of quiet. The
// quiet is counted across calls.
class BeepFinder {
public:
    explicit BeepFinder(int rate) : quietNeeded_(rate / 100) {}
    // Sample-frame indices, within this call's samples, of the onsets.
    std::vector<std::size_t> Scan(const std::int16_t* samples, std::size_t frames) {
        std::vector<std::size_t> onsets;
        for (std::size_t i = 0; i < frames; ++i) {
            const int level = std::max(std::abs(samples[2 * i]), std::abs(samples[2 * i + 1]));
            if (level > 3000) {
                if (quiet_ >= quietNeeded_) {
                    onsets.push_back(i);
                }
                quiet_ = 0;
            } else {
                ++quiet_;
            }
        }
        return onsets;
    }

private:
    int quietNeeded_;
    int quiet_ = 1 << 30;
};

double Mean(const std::vector<double>& v, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        sum += v[i];
    }
    return sum / static_cast<double>(count);
}

// A white picture and a 40 ms beep at 0.96 s past every second, for 20 s.
// It measures real time: it runs alone (its serial run below), never beside other tests.
TEST_F(SoundPathTest, PicturesAndSoundStayTogether) {
    PLAYERTEST_RUNS_ALONE();
    if (kSanitized) {
        GTEST_SKIP() << "real-time playback of 20 s";
    }
    CaptureSound();
    std::mutex mutex;
    std::vector<double> pictureTimes;
    std::vector<double> beepTimes;
    bool lastWhite = false;
    std::int64_t callbackTime = std::numeric_limits<std::int64_t>::min() / 2;
    std::int64_t bytesInCallback = 0;
    BeepFinder heard(44100);

    TAVPlayer player;
    player.OnVideoDisplay = [&](TAVPlayer*, AVFrame* frame) {
        const bool white = WhitePicture(frame);
        if (white && !lastWhite) {
            std::lock_guard lock(mutex);
            pictureTimes.push_back(PlayerNow());
        }
        lastWhite = white;
    };
    // On the mixer thread: the beep's time is the callback's time plus the bytes before it. The
    // mixer gives the effect one device buffer (23 ms) in pieces of the 1024-byte chunk, one
    // right after the other: the pieces of one buffer count from its first piece's time.
    player.OnAudioBuffer = [&](TAVPlayer* sender, std::uint8_t* buf, int size) {
        if (sender->AudioCallbackTime() - callbackTime > 15000) {
            callbackTime = sender->AudioCallbackTime();
            bytesInCallback = 0;
        }
        const double bytesPerSecond = TAVPlayerProbe::SoundTarget(*sender).bytes_per_sec;
        for (std::size_t frame : heard.Scan(reinterpret_cast<const std::int16_t*>(buf),
                                            static_cast<std::size_t>(size) / 4)) {
            const double offset =
                static_cast<double>(bytesInCallback + static_cast<std::int64_t>(frame) * 4);
            std::lock_guard lock(mutex);
            beepTimes.push_back(static_cast<double>(callbackTime) / 1e6 + offset / bytesPerSecond);
        }
        bytesInCallback += size;
    };
    double late = 0;
    {
        const playertest::LatenessMeter lateness;
        PlayToEnd(player, "drift.mp4", 60000ms);
        late = lateness.Worst();
    }
    const std::vector<std::uint8_t> captured = StopCapture();

    std::lock_guard lock(mutex);
    ASSERT_EQ(beepTimes.size(), 20u);
    ASSERT_EQ(pictureTimes.size(), 20u);
    std::vector<double> differences;
    for (std::size_t i = 0; i < 20; ++i) {
        differences.push_back(pictureTimes[i] - beepTimes[i]);
    }
    std::string listing;
    for (std::size_t i = 0; i < 20; ++i) {
        listing += std::to_string(i) + ": beep " + std::to_string(beepTimes[i] - beepTimes[0]) +
                   " picture " + std::to_string(pictureTimes[i] - beepTimes[0]) + "\n";
    }
    const auto [low, high] = std::minmax_element(differences.begin(), differences.end());
    // The machine's own delay of a thread meanwhile is not the player's drift.
    listing += "worst scheduling delay " + std::to_string(late) + " s\n";
    EXPECT_LE(*high - *low, 0.045 + late)
        << "picture minus beep from " << *low << " to " << *high << "\n"
        << listing;
    // The pacing holds pictures within its threshold of the sound (0.04 s at 25 pictures a
    // second): a picture shown late once on a busy machine may leave the rest one picture behind,
    // and the pacing rightly lets that stand. A drift beyond it is a fault.
    EXPECT_LE(std::fabs(Mean(differences, 15, 5) - Mean(differences, 0, 5)), 0.045 + late)
        << listing;

    // What the device played: 20 beeps, one second apart to the sample frame's 2 ms.
    BeepFinder played(44100);
    const std::vector<std::int16_t> samples = Samples(captured);
    const std::vector<std::size_t> onsets = played.Scan(samples.data(), samples.size() / 2);
    ASSERT_EQ(onsets.size(), 20u);
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        const double apart = static_cast<double>(onsets[i] - onsets[i - 1]) / 44100.0;
        EXPECT_NEAR(apart, 1.0, 0.002) << "beeps " << i - 1 << " and " << i;
    }
}

}  // namespace
