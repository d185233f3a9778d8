// Inputs a viewer may meet, made with the ffmpeg command line: each opens (and shows its picture
// when it has one) or is refused with the open's own message, and closes within a bound.
#include "client/player/engine/AVPlayer.h"
#include "client/player/view/UiDispatcher.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;
using playertest::PumpUntil;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Multiplies the time bounds below, as sanitizers slow decoding down: the 10 s wait becomes 30 s
// and the 3 s close 9 s.
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif

// Picks the branch of the test: Picture and SoundOnly go on to the timed close, Refused returns
// before it.
enum class Outcome { Picture, SoundOnly, Refused };

struct MediaCase {
    const char* name;
    const char* file;  // in the media folder's world/
    Outcome outcome;
    // Looked for anywhere in the message, after its fixed beginning; the other outcomes never read
    // it.
    const char* refusal;  // the open's message, for Refused
};

// googletest finds this overload by argument lookup and prints the file name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const MediaCase& c, std::ostream* os) {
    *os << c.file;
}

// The brightest channel over a grid of the picture's area: 0 for a black picture.
int Brightest(const AVFrame* frame, int width, int height) {
    int brightest = 0;
    for (int gy = 0; gy < 8; ++gy) {
        for (int gx = 0; gx < 8; ++gx) {
            // Samples the middle of each of 8 by 8 cells: a width of 160 gives x = 10, 30 and so
            // on to 150. The largest x is 15 * width / 16, which stays inside even a picture one
            // pixel wide, where each x is 0.
            const int x = (2 * gx + 1) * width / 16;
            const int y = (2 * gy + 1) * height / 16;
            // Steps rows by linesize, since rows may be padded, and pixels by four bytes, of which
            // the loop below reads the first three.
            const std::uint8_t* px = frame->data[0] + y * frame->linesize[0] + x * 4;
            for (int c = 0; c < 3; ++c) brightest = std::max(brightest, int(px[c]));
        }
    }
    return brightest;
}

class MediaTableTest : public testing::TestWithParam<MediaCase> {
protected:
    void SetUp() override {
        // SDL's dummy driver lets the sound cases run on a machine without a sound card; it has to
        // be set before the player opens the device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        UsePlatformUiDispatcher();
    }
};

TEST_P(MediaTableTest, OpensOrRefusesAndCloses) {
    const MediaCase c = GetParam();
    TAVPlayer player;
    std::atomic<int> pictures{0};
    std::atomic<int> bright{0};
    std::atomic<bool> finished{false};
    player.OnPlaybackFinished = [&](TAVPlayer*) { finished = true; };
    player.OnVideoDisplay = [&](TAVPlayer* p, AVFrame* frame) {
        ++pictures;
        // The frame and the player can differ in size, so the smaller of each keeps the samples
        // inside both; an empty area is not sampled.
        const int w = std::min(frame->width, p->VideoWidth());
        const int h = std::min(frame->height, p->VideoHeight());
        // Keeps the highest value so far, so a clip that starts or ends in black still counts once
        // one bright picture was shown.
        if (w > 0 && h > 0) bright = std::max(bright.load(), Brightest(frame, w, h));
    };
    std::string refusal;
    try {
        player.OpenMovie(playertest::MediaPath(std::string("world/") + c.file), false, true);
    } catch (const std::exception& e) {
        // An empty text afterwards means that the open succeeded; the branches below rely on this.
        refusal = e.what();
    }
    switch (c.outcome) {
        case Outcome::Refused:
            // Searching backwards from index 0 can match only at the start, so this is a test for
            // the prefix.
            EXPECT_EQ(refusal.rfind("Failed to open the file:", 0), 0u) << refusal;
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            EXPECT_FALSE(player.Playing());
            return;
        case Outcome::Picture:
            ASSERT_TRUE(refusal.empty()) << refusal;
            EXPECT_GE(player.VideoStreamIndex(), 0);
            // A short clip on a busy machine may end with most of its pictures dropped as late:
            // playing on means three pictures or the end reached, after a bright one.
            EXPECT_TRUE(PumpUntil([&] { return bright > 40 && (pictures >= 3 || finished); },
                                  10000ms * kSlowdown))
                << pictures << " pictures, brightest " << bright << (finished ? ", finished" : "");
            // The player's width is a multiple of 16 whatever the file holds: 725 is 45 * 16 + 5
            // and cannot come through unchanged, and the 1x1 clip must still give at least 16 by
            // 16.
            EXPECT_EQ(player.VideoWidth() % 16, 0);
            EXPECT_GE(player.VideoWidth(), 16);
            EXPECT_GE(player.VideoHeight(), 16);
            break;
        case Outcome::SoundOnly:
            ASSERT_TRUE(refusal.empty()) << refusal;
            EXPECT_EQ(player.VideoStreamIndex(), -1);
            EXPECT_GE(player.AudioStreamIndex(), 0);
            // With no pictures to count, a position moving past 0.2 s is the proof that sound is
            // playing.
            EXPECT_TRUE(PumpUntil([&] { return player.Position() > 0.2; }, 10000ms * kSlowdown))
                << player.Position();
            break;
    }
    // Times the close alone, usually made in the middle of playback, when the player still has
    // work to break off.
    const auto began = std::chrono::steady_clock::now();
    player.CloseMovie();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 3000ms * kSlowdown);
    EXPECT_FALSE(player.Playing());
}

// The lambda turns each case's name into the end of the test's name, so names must be unique and
// hold only letters, digits and underscores. The file cut at half is expected to open and show
// pictures; only the empty and the random one are refused.
INSTANTIATE_TEST_SUITE_P(
    World, MediaTableTest,
    testing::Values(MediaCase{"H264Aac", "h264_aac.mp4", Outcome::Picture, ""},
                    MediaCase{"H264BFrames", "h264_bframes.mp4", Outcome::Picture, ""},
                    MediaCase{"Hevc", "hevc.mp4", Outcome::Picture, ""},
                    MediaCase{"Vp9Opus", "vp9_opus.webm", Outcome::Picture, ""},
                    MediaCase{"Mpeg2Ts", "mpeg2.ts", Outcome::Picture, ""},
                    MediaCase{"Mp3", "sound.mp3", Outcome::SoundOnly, ""},
                    MediaCase{"Flac", "sound.flac", Outcome::SoundOnly, ""},
                    MediaCase{"AssSubtitles", "ass.mkv", Outcome::Picture, ""},
                    MediaCase{"Tiny1x1", "tiny1x1.mkv", Outcome::Picture, ""},
                    MediaCase{"Tiny2x2", "tiny2x2.mp4", Outcome::Picture, ""},
                    MediaCase{"Odd725x1081", "odd725x1081.avi", Outcome::Picture, ""},
                    MediaCase{"Odd1081x725", "odd1081x725.avi", Outcome::Picture, ""},
                    MediaCase{"Portrait", "portrait.mp4", Outcome::Picture, ""},
                    MediaCase{"Surround51", "surround51.mp4", Outcome::Picture, ""},
                    MediaCase{"TwoSoundTracks", "twotracks.mp4", Outcome::Picture, ""},
                    MediaCase{"VariableFrameRate", "vfr.mkv", Outcome::Picture, ""},
                    MediaCase{"TruncatedAtHalf", "half.mkv", Outcome::Picture, ""},
                    MediaCase{"ZeroBytes", "empty.mp4", Outcome::Refused, "Can not open file"},
                    MediaCase{"RandomBytes", "random.mp4", Outcome::Refused, "Can not open file"}),
    [](const testing::TestParamInfo<MediaCase>& c) { return std::string(c.param.name); });

}  // namespace
