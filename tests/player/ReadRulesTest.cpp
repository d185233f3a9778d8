// The read thread's decisions as tables: the gate, the seek bounds, the play range, the marker.
#include "client/player/engine/ReadRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// Takes the counts first, unlike the struct's own order, so a row can give just a packet count and
// get a selected, running queue of zero bytes.
TQueueGateState Q(int packets, int size = 0, bool selected = true, bool aborted = false) {
    return TQueueGateState{selected, aborted, packets, size};
}
const TQueueGateState none{};

struct GateCase {
    const char* name;
    bool infinite;
    TQueueGateState audio, video;
    bool attached;
    TQueueGateState subtitle;
    bool open;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in a failure instead
// of the struct's raw bytes.
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadGateTest : public testing::TestWithParam<GateCase> {};

TEST_P(ReadGateTest, Decides) {
    const GateCase& c = GetParam();
    EXPECT_EQ(ReadGateOpen(c.infinite, c.audio, c.video, c.attached, c.subtitle), c.open);
}

// 15 * 1024 * 1024 bytes; the rows below put the sum of the queue sizes on either side of it.
constexpr int kLimit = 15728640;

// Five packets leave a queue hungry (HungrySound), six do not (BothFedOnALiveInput). The byte
// limit applies to the sum over the queues and closes a file's gate only above it: kLimit - 1 plus
// 1 is exactly 15728640 and stays open, kLimit plus 1 closes. Three sizes of 2000000000 make
// 6000000000, more than a 32-bit int holds, and the gate must still close.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadGateTest,
    testing::Values(
        GateCase{"HungrySound", false, Q(5), Q(20), false, none, true},
        GateCase{"HungryVideo", false, Q(20), Q(5), false, none, true},
        GateCase{"BothFedOnALiveInput", true, Q(6), Q(6), false, none, false},
        GateCase{"FileOverTheByteLimit", false, Q(1, kLimit), Q(1, 1), false, none, false},
        GateCase{"FileAtTheByteLimit", false, Q(1, kLimit - 1), Q(1, 1), false, none, true},
        GateCase{"LiveInputIgnoresTheByteLimit", true, Q(1, kLimit), Q(1, 1), false, none, true},
        GateCase{"AttachedPictureNeverHungry", false, none, Q(0), true, none, false},
        GateCase{"AbortedQueueNotHungry", false, Q(0, 0, true, true), none, false, none, false},
        GateCase{"UnselectedQueueNotHungry", false, Q(0, 0, false), Q(9), false, none, false},
        GateCase{"HungrySubtitles", false, Q(9), Q(9), false, Q(0), true},
        GateCase{"QueuesNearTheIntLimitDoNotWrap", false, Q(1, 2000000000), Q(1, 2000000000), false,
                 Q(1, 2000000000), false}),
    [](const testing::TestParamInfo<GateCase>& c) { return std::string(c.param.name); });

struct SeekCase {
    const char* name;
    std::int64_t target, rel, duration;
    TSeekPosition mode;
    std::int64_t min, max;
};

void PrintTo(const SeekCase& c, std::ostream* os) {
    *os << c.name;
}

class SeekBoundsTest : public testing::TestWithParam<SeekCase> {};

TEST_P(SeekBoundsTest, Bounds) {
    const SeekCase& c = GetParam();
    const TSeekBounds b = ComputeSeekBounds(c.target, c.rel, c.duration, c.mode);
    EXPECT_EQ(b.target, c.target);
    EXPECT_EQ(b.min, c.min);
    EXPECT_EQ(b.max, c.max);
}

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// In Default mode the bound on the side being left is target - rel, moved by 2 towards the target:
// back to 30 s by -20 s gives 30000000 + 20000000 - 2 = 49999998, forward to 60 s by 10 s gives
// 60000000 - 10000000 + 2 = 50000002. Forward and Backward put that bound on the target itself. An
// unknown duration is handed through as the maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeekBoundsTest,
    testing::Values(SeekCase{"BackTo30From50", 30000000, -20000000, 100000000,
                             TSeekPosition::Default, kMin, 49999998},
                    SeekCase{"Forward10To60", 60000000, 10000000, 100000000, TSeekPosition::Default,
                             50000002, 100000000},
                    SeekCase{"ForwardRequestLowerIsTarget", 60000000, 10000000, 100000000,
                             TSeekPosition::Forward, 60000000, 100000000},
                    SeekCase{"BackwardRequestUpperIsTarget", 30000000, -20000000, 100000000,
                             TSeekPosition::Backward, kMin, 30000000},
                    SeekCase{"LiveInputHasNoUpperBound", 5000000, 1000000, AV_NOPTS_VALUE,
                             TSeekPosition::Default, 4000002, AV_NOPTS_VALUE}),
    [](const testing::TestParamInfo<SeekCase>& c) { return std::string(c.param.name); });

TEST(PlayRangeTest, EndTimeBoundsThePlayRange) {
    const AVRational ms{1, 1000};
    // No end time: everything is in range.
    EXPECT_TRUE(PacketInPlayRange(999999, 0, 0, ms, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 1.0));
    // Play range 2 s .. 3 s (duration 1 s), stream starting at 500 ms.
    EXPECT_TRUE(PacketInPlayRange(3500, AV_NOPTS_VALUE, 500, ms, 2000000, 3000000, 1.0));
    // 3501 - 500 is 3001 ms, 1.001 s after the 2 s start and so past the 1 s duration; 3500 gives
    // exactly 1.0 s, which still counts as inside.
    EXPECT_FALSE(PacketInPlayRange(3501, AV_NOPTS_VALUE, 500, ms, 2000000, 3000000, 1.0));
    // Without a pts the dts counts; an unknown stream start counts as 0.
    EXPECT_TRUE(PacketInPlayRange(AV_NOPTS_VALUE, 3000, AV_NOPTS_VALUE, ms, 2000000, 3000000, 1.0));
    EXPECT_FALSE(
        PacketInPlayRange(AV_NOPTS_VALUE, 3001, AV_NOPTS_VALUE, ms, 2000000, 3000000, 1.0));
}

TEST(PausedReadTest, OnlyASourceThatStoppedSendingIsLeftUnread) {
    EXPECT_TRUE(ReadHeldWhilePaused("flv", false, true))
        << "an RTMP stream that took the pause request";
    EXPECT_FALSE(ReadHeldWhilePaused("mov,mp4,m4a,3gp,3g2,mj2", false, false))
        << "a file is read on";
    // The name alone holds rtsp, with both flags false; a null name must be accepted and is read
    // on.
    EXPECT_TRUE(ReadHeldWhilePaused("rtsp", false, false));
    EXPECT_TRUE(ReadHeldWhilePaused("asf", true, false));
    EXPECT_FALSE(ReadHeldWhilePaused(nullptr, false, false));
}

// With both streams present, 2 picks video while 1 and 0 pick audio. With one stream, its queue
// gets the marker even when the number points at the other.
TEST(EofMarkerTest, FollowsTheLastPacketRead) {
    EXPECT_EQ(EofMarkerQueue(true, true, 2), TMarkerQueue::Video);
    EXPECT_EQ(EofMarkerQueue(true, true, 1), TMarkerQueue::Audio);
    EXPECT_EQ(EofMarkerQueue(true, true, 0), TMarkerQueue::Audio);
    EXPECT_EQ(EofMarkerQueue(true, false, 1), TMarkerQueue::Video);
    EXPECT_EQ(EofMarkerQueue(false, true, 2), TMarkerQueue::Audio);
    EXPECT_EQ(EofMarkerQueue(false, false, 2), TMarkerQueue::None);
}

}  // namespace
