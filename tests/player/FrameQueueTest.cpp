/*
 * Drives a ring of decoded frames as its writer and its reader would: a slot from peek_writable is
 * filled and published with push, then read through peek_readable and given up with next. The ring
 * is built on a packet queue, whose abort ends the peeks and whose serial decides whether last_pos
 * still counts. Frames are made by hand rather than decoded, so pos serves as the tag that tells
 * which frame a slot holds.
 */
#include "client/player/decoding/FrameQueue.h"

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

namespace {

class FrameQueueTest : public testing::Test {
protected:
    void SetUp() override { packets.Start(); }

    // Fills the next slot with a frame that owns a buffer, tagged by its position.
    static void PushTagged(TFrameQueue& ring, std::int64_t pos, int serial = 1) {
        // A full ring blocks here until a slot is free, so a test running on one thread must not
        // push more than max_size() frames.
        TVideoFrame* vp = ring.peek_writable();
        ASSERT_NE(vp, nullptr);
        vp->frame->format = AV_SAMPLE_FMT_S16;
        vp->frame->nb_samples = 16;
        // av_frame_get_buffer sizes an audio buffer from format, sample count and channel layout,
        // so all three are set first.
        av_channel_layout_default(&vp->frame->ch_layout, 1);
        ASSERT_EQ(av_frame_get_buffer(vp->frame, 0), 0);
        vp->pos = pos;
        vp->serial = serial;
        ring.push();
    }

    TAVMarkerPackets markers;
    TAVPacketQueue packets{&markers.flush, &markers.eof};
};

struct RingCase {
    int requested;
    int keepLast;
    int maxSize;
};

void PrintTo(const RingCase& c, std::ostream* os) {
    *os << c.requested << (c.keepLast ? " keep last" : " keep none");
}

class FrameQueueRingTest : public FrameQueueTest, public testing::WithParamInterface<RingCase> {};

TEST_P(FrameQueueRingTest, SizeAndKeepLastRule) {
    const RingCase& c = GetParam();
    TFrameQueue ring(&packets, c.requested, c.keepLast);
    EXPECT_EQ(ring.max_size(), c.maxSize);
    // Fills the ring exactly: with a size of 4 the positions are 100 to 103.
    for (int i = 0; i < ring.max_size(); ++i) {
        PushTagged(ring, 100 + i);
    }
    EXPECT_EQ(ring.nb_remaining(), c.maxSize);

    EXPECT_EQ(ring.peek_readable(false)->pos, 100);
    ring.next();
    EXPECT_EQ(ring.nb_remaining(), c.maxSize - 1);
    EXPECT_EQ(ring.peek()->pos, 101);
    if (c.keepLast) {
        // The frame taken stays readable as the last shown one, buffers and all.
        EXPECT_EQ(ring.peek_last()->pos, 100);
        EXPECT_NE(ring.peek_last()->frame->buf[0], nullptr);
        // The second next() lets go of 100 and keeps 101 in its place, so of 4 frames 2 are left
        // to read.
        ring.next();
        EXPECT_EQ(ring.peek_last()->pos, 101);
        EXPECT_EQ(ring.nb_remaining(), c.maxSize - 2);
    } else {
        // Released at once: the slot behind the reader is free for the writer again.
        EXPECT_EQ(ring.peek_last()->pos, 101);
        EXPECT_NE(ring.peek_writable(), nullptr);
    }
}

// A request for 20 is cut to 16, while 16 and the smaller sizes are taken as they are.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameQueueRingTest,
                         testing::Values(RingCase{20, 0, 16}, RingCase{16, 0, 16},
                                         RingCase{4, 1, 4}, RingCase{9, 1, 9}, RingCase{3, 0, 3}));

TEST_F(FrameQueueTest, NonBlockingPeekOnAnEmptyRingGivesNothing) {
    TFrameQueue ring(&packets, 9, 1);
    EXPECT_EQ(ring.peek_readable(false), nullptr);
    PushTagged(ring, 1);
    ring.next();  // kept as the last shown frame: still nothing new to read
    EXPECT_EQ(ring.peek_readable(false), nullptr);
}

TEST_F(FrameQueueTest, AbortedPacketQueueEndsEveryPeek) {
    TFrameQueue ring(&packets, 4, 1);
    // One frame is readable and three slots are free, so the nulls below come from the abort, not
    // from an empty or full ring.
    PushTagged(ring, 1);
    packets.Abort();
    EXPECT_EQ(ring.peek_readable(false), nullptr);
    EXPECT_EQ(ring.peek_readable(true), nullptr);
    EXPECT_EQ(ring.peek_writable(), nullptr);
}

TEST_F(FrameQueueTest, SignalReleasesAWriterBlockedOnAFullRing) {
    TFrameQueue ring(&packets, 2, 0);
    PushTagged(ring, 1);
    PushTagged(ring, 2);
    // Starts as a non-null value that is never dereferenced, so a null at the end must have come
    // from peek_writable.
    TVideoFrame* got = reinterpret_cast<TVideoFrame*>(1);
    std::thread writer([&] { got = ring.peek_writable(); });
    // The abort is set before the wake-up, so a woken writer finds it. The thread may also get to
    // peek_writable after both calls, and must then return without waiting.
    packets.Abort();
    ring.signal();
    writer.join();
    EXPECT_EQ(got, nullptr);
}

TEST_F(FrameQueueTest, LastPosOnlyForTheCurrentSerial) {
    TFrameQueue ring(&packets, 4, 1);
    PushTagged(ring, 4242, packets.Serial());
    EXPECT_EQ(ring.last_pos(), -1);  // nothing shown yet
    ring.next();
    EXPECT_EQ(ring.last_pos(), 4242);
    packets.Put(&markers.flush);  // a seek
    EXPECT_EQ(ring.last_pos(), -1);
}

TEST_F(FrameQueueTest, FlushDropsEveryReadableFrame) {
    TFrameQueue ring(&packets, 4, 1);
    for (int i = 0; i < 3; ++i) {
        PushTagged(ring, i);
    }
    ring.flush();
    EXPECT_EQ(ring.nb_remaining(), 0);
    EXPECT_EQ(ring.peek_readable(false), nullptr);
}

TEST_F(FrameQueueTest, OneWriterAndOneReaderPassFramesInOrder) {
    constexpr int kFrames = 2000;
    // Three slots for 2000 frames make the threads reuse slots constantly and wait for each other.
    TFrameQueue ring(&packets, 3, 1);
    std::thread writer([&] {
        for (int i = 0; i < kFrames; ++i) {
            TVideoFrame* vp = ring.peek_writable();
            if (!vp) {
                return;
            }
            vp->pos = i;
            vp->pts = i * 0.04;
            ring.push();
        }
    });
    bool inOrder = true;
    for (int i = 0; i < kFrames; ++i) {
        TVideoFrame* vp = ring.peek_readable(true);
        ASSERT_NE(vp, nullptr);
        // Checked before next(), which moves the reader on and lets slots go back to the writer.
        inOrder = inOrder && vp->pos == i;
        ring.next();
    }
    writer.join();
    EXPECT_TRUE(inOrder);
}

}  // namespace
