/*
 * Checks the player's timing and sound-format rules by calling them directly with fixed numbers,
 * so no media, device or running clock is involved. Picture delays run as a parameterised suite,
 * while several other rules walk local tables of cases. Two rules build on earlier calls: the
 * clock speed is fed back into the next call, and TAudioDiffAverage carries its state from frame
 * to frame, so the number and order of calls matter there.
 */
#include "client/player/engine/SyncRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

using namespace syncrules;

namespace {

// Stands for an unknown time stamp or clock difference; the rules must then fall back, not pass
// NaN on.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct DelayCase {
    // Becomes the suffix of the GoogleTest name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    double delay;
    double diff;  // video clock minus master clock
    bool videoIsMaster;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DelayCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << c.name;
}

class ComputeTargetDelayTest : public testing::TestWithParam<DelayCase> {};

TEST_P(ComputeTargetDelayTest, CorrectsTowardsTheMaster) {
    const DelayCase& c = GetParam();
    EXPECT_NEAR(ComputeTargetDelay(c.delay, c.diff, c.videoIsMaster, kMaxFrameDuration), c.expected,
                1e-12);
}

// A late picture has its lag taken off the delay, but not below zero: 0.2 - 0.15 gives 0.05, while
// 0.04 - 0.06 gives 0. An early picture doubles a short delay (0.04 to 0.08) and adds the lead to
// a long one (0.12 + 0.15 = 0.27). The threshold grows with the delay: a lead of 0.05 corrects a
// delay of 0.04 but leaves 0.12 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeTargetDelayTest,
    testing::Values(DelayCase{"VideoBehindIsDueAtOnce", 0.04, -0.06, false, 0.0},
                    DelayCase{"VideoAheadShortFrameDoubles", 0.04, 0.05, false, 0.08},
                    DelayCase{"LongFrameWithinThreshold", 0.12, 0.05, false, 0.12},
                    DelayCase{"LongFrameFarAheadAddsTheDifference", 0.12, 0.15, false, 0.27},
                    DelayCase{"SlightlyBehindWithinThreshold", 0.04, -0.03, false, 0.04},
                    DelayCase{"BehindShortensLongFrame", 0.2, -0.15, false, 0.05},
                    DelayCase{"VideoMasterUnchanged", 0.04, -5.0, true, 0.04},
                    DelayCase{"UnknownDifference", 0.04, kNaN, false, 0.04},
                    DelayCase{"JumpOfTenSecondsIgnored", 0.04, 10.0, false, 0.04},
                    DelayCase{"JumpBackIgnored", 0.04, -12.0, false, 0.04},
                    DelayCase{"TinyDelayUsesMinimumThreshold", 0.01, 0.039, false, 0.01}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The distance between two stamps counts only within one serial and when it is above zero and at
// most kMaxFrameDuration; 11.0 - 1.0 = 10 still passes, while 10.5 falls back to the picture's own
// 0.04.
TEST(FrameDurationTest, TakesTheDistanceOrTheOwnDuration) {
    struct Case {
        TPictureTiming vp, next;
        double expected;
    } cases[] = {
        {{1, 1.0, 0.04}, {1, 1.05, 0.04}, 0.05},  // distance to the next picture
        {{1, 1.0, 0.04}, {2, 1.05, 0.04}, 0.0},   // another serial
        {{1, 1.0, 0.04}, {1, 1.0, 0.04}, 0.04},   // same time stamp
        {{1, 1.0, 0.04}, {1, 0.9, 0.04}, 0.04},   // backwards
        {{1, kNaN, 0.04}, {1, 1.0, 0.04}, 0.04},  // unknown
        {{1, 1.0, 0.04}, {1, 11.5, 0.04}, 0.04},  // implausibly long
        {{1, 1.0, 0.04}, {1, 11.0, 0.04}, 10.0},  // exactly the maximum
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FrameDuration(c.vp, c.next, kMaxFrameDuration), c.expected, 1e-9)
            << c.vp.pts << " -> " << c.next.pts;
    }
}

TEST(ExternalClockSpeedTest, FollowsTheWaterMarksWithinTheLimits) {
    // The flag says whether the queue takes part. With false its 0 must not count as dry, or the
    // last two cases would slow the clock.
    const TQueueFill none{false, 0};
    struct Case {
        double speed;
        TQueueFill video, sound;
        double expected;
    } cases[] = {
        {1.0, {true, 2}, {true, 5}, 0.999},   // video runs dry
        {1.0, {true, 5}, {true, 1}, 0.999},   // sound runs dry
        {1.0, {false, 0}, {true, 2}, 0.999},  // only sound, dry
        {0.900, {true, 0}, none, 0.900},      // lower limit
        {0.9005, {true, 0}, none, 0.900},
        {1.0, {true, 11}, {true, 5}, 1.001},  // video fills up
        {1.0, {true, 5}, {true, 11}, 1.001},
        {1.010, {true, 20}, none, 1.010},  // upper limit
        {1.0095, {true, 20}, none, 1.010},
        {1.0, {true, 2}, {true, 20}, 0.999},  // dry wins over full
        {1.0, {true, 10}, {true, 3}, 1.0},    // between the marks at 1.0: nothing
        {0.95, {true, 5}, {true, 5}, 0.951},  // a step back towards 1.0
        {1.005, {true, 5}, {true, 5}, 1.004},
        {0.9996, {true, 5}, none, 1.0},  // snaps within half a step
        {1.0004, {true, 5}, none, 1.0},
        {1.0, none, none, 1.0},  // nothing chosen
        {1.0, {false, 0}, {false, 0}, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(NextExternalClockSpeed(c.speed, c.video, c.sound), c.expected, 1e-12)
            << c.speed;
    }
}

// Adding and subtracting 0.001 many times leaves rounding errors, so the speed has to snap to 1.0;
// hence the exact comparison here.
TEST(ExternalClockSpeedTest, ReturnsExactlyToOneAfterAnyRunOfSteps) {
    for (int down = 1; down <= 100; ++down) {
        double speed = 1.0;
        for (int i = 0; i < down; ++i) {
            speed = NextExternalClockSpeed(speed, {true, 0}, {false, 0});
        }
        // A hundred steps down reach 0.900 at the lowest, so 200 rounds are ample and only stop a
        // speed that never settles.
        for (int i = 0; i < 200 && speed != 1.0; ++i) {
            speed = NextExternalClockSpeed(speed, {true, 5}, {false, 0});
        }
        EXPECT_EQ(speed, 1.0) << down << " steps down";
        // Mixed: down, then up past 1.0 and back.
        for (int i = 0; i < down; ++i) {
            // The speed stops at 1.010 after ten steps, so longer runs also cover coming back from
            // the upper limit.
            speed = NextExternalClockSpeed(speed, {true, 11}, {false, 0});
        }
        for (int i = 0; i < 200 && speed != 1.0; ++i) {
            speed = NextExternalClockSpeed(speed, {true, 5}, {false, 0});
        }
        EXPECT_EQ(speed, 1.0) << down << " steps up";
    }
}

TEST(SynchronizeAudioTest, SteadyLeadIsCorrectedFromTheTwentyFirstFrame) {
    TAudioDiffAverage avg;
    // 8192 / (4 * 44100) is about 0.046 s, so the steady 0.1 s used below lies well above the
    // threshold.
    avg.threshold = static_cast<double>(AudioHWBufSize(44100)) / (4 * 44100);
    for (int frame = 1; frame <= 20; ++frame) {
        EXPECT_EQ(avg.Wanted(1024, 0.1, 44100, false), 1024) << frame;
    }
    // 0.1 s at 44100 Hz would add 4410 samples; the limit of 110 % cuts that to 1126.
    EXPECT_EQ(avg.Wanted(1024, 0.1, 44100, false), 1126);
    // A steady lag asks for fewer, at least 90 %.
    TAudioDiffAverage lag;
    lag.threshold = avg.threshold;
    int wanted = 0;
    for (int frame = 1; frame <= 21; ++frame) {
        wanted = lag.Wanted(1024, -0.1, 44100, false);
    }
    // 90 % of 1024 is 921.6, cut to a whole 921.
    EXPECT_EQ(wanted, 921);
}

TEST(SynchronizeAudioTest, SmallOrUnknownDifferencesChangeNothing) {
    TAudioDiffAverage avg;
    avg.threshold = 0.046;
    // Forty frames go well past the twenty that come before any correction, so it is the threshold
    // that holds the count at 1024 here.
    for (int frame = 1; frame <= 40; ++frame) {
        EXPECT_EQ(avg.Wanted(1024, 0.01, 44100, false), 1024);  // below the threshold
    }
    // A jump resets the average: twenty more frames before any correction.
    EXPECT_EQ(avg.Wanted(1024, kNaN, 44100, false), 1024);
    EXPECT_EQ(avg.count, 0);
    EXPECT_EQ(avg.Wanted(1024, 15.0, 44100, false), 1024);
    EXPECT_EQ(avg.count, 0);
    for (int frame = 1; frame <= 20; ++frame) {
        EXPECT_EQ(avg.Wanted(1024, 0.1, 44100, false), 1024);
    }
    // Small correction within the limits.
    TAudioDiffAverage exact;
    exact.threshold = 0.046;
    int wanted = 0;
    for (int frame = 1; frame <= 21; ++frame) {
        // The low rate keeps the correction inside the limits: 0.05 * 1000 adds 50 samples, giving
        // 1074, below 1126.
        wanted = exact.Wanted(1024, 0.05, 1000, false);
    }
    EXPECT_EQ(wanted, 1074);
}

TEST(SynchronizeAudioTest, SoundMasterNeverChangesTheCount) {
    TAudioDiffAverage avg;
    for (int frame = 1; frame <= 40; ++frame) {
        EXPECT_EQ(avg.Wanted(1024, 0.5, 44100, true), 1024);
    }
}

// With one channel there is a single plane, so planar and packed samples lie in memory alike; with
// two they do not. The result is true when the formats differ.
TEST(AudioFormatTest, MonoPlanarAndPackedAreTheSame) {
    struct Case {
        AVSampleFormat f1;
        int c1;
        AVSampleFormat f2;
        int c2;
        bool differ;
    } cases[] = {
        {AV_SAMPLE_FMT_FLTP, 1, AV_SAMPLE_FMT_FLT, 1, false},
        {AV_SAMPLE_FMT_S16, 1, AV_SAMPLE_FMT_S16P, 1, false},
        {AV_SAMPLE_FMT_FLTP, 2, AV_SAMPLE_FMT_FLT, 2, true},
        {AV_SAMPLE_FMT_FLTP, 1, AV_SAMPLE_FMT_S16, 1, true},
        {AV_SAMPLE_FMT_FLTP, 1, AV_SAMPLE_FMT_FLTP, 2, true},
        {AV_SAMPLE_FMT_S16, 2, AV_SAMPLE_FMT_S16, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareAudioFormats(c.f1, c.c1, c.f2, c.c2), c.differ)
            << av_get_sample_fmt_name(c.f1) << c.c1 << " " << av_get_sample_fmt_name(c.f2) << c.c2;
    }
}

TEST(AudioFormatTest, ChannelLayoutCountsOnlyWithMatchingChannels) {
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout valid = GetValidChannelLayout(stereo, 2);
    EXPECT_EQ(av_channel_layout_compare(&valid, &stereo), 0);
    av_channel_layout_uninit(&valid);

    // A layout that doesn't fit the channel count comes back empty, with nb_channels 0, as does
    // one of unspecified order even when its count matches.
    AVChannelLayout wrongCount = GetValidChannelLayout(stereo, 1);
    EXPECT_EQ(wrongCount.nb_channels, 0);

    AVChannelLayout unspecified{};
    unspecified.order = AV_CHANNEL_ORDER_UNSPEC;
    unspecified.nb_channels = 2;
    AVChannelLayout none = GetValidChannelLayout(unspecified, 2);
    EXPECT_EQ(none.nb_channels, 0);

    const AVChannelLayout surround = AV_CHANNEL_LAYOUT_5POINT1;
    AVChannelLayout six = GetValidChannelLayout(surround, 6);
    EXPECT_EQ(six.nb_channels, 6);
    av_channel_layout_uninit(&six);
}

TEST(SoundOutputRulesTest, HardwareBufferAndVolume) {
    EXPECT_EQ(AudioHWBufSize(44100), 8192);
    EXPECT_EQ(AudioHWBufSize(48000), 16384);
    EXPECT_EQ(AudioHWBufSize(96000), 32768);
    EXPECT_EQ(AudioHWBufSize(192000), 65536);
    EXPECT_EQ(MixerVolume(0.5), 64);
    EXPECT_EQ(MixerVolume(1.0), 128);
    EXPECT_EQ(MixerVolume(0.0), 0);
    // The two halves together pin the rounding: cutting off would turn 3.5 into 3, and rounding
    // halves up would turn 2.5 into 3.
    EXPECT_EQ(MixerVolume(2.5 / 128), 2);  // half rounds to even
    EXPECT_EQ(MixerVolume(3.5 / 128), 4);
}

}  // namespace
