/*
 * Checks what a packet queue counts, how it numbers packets with a serial, and who owns a payload
 * after each call. A table of short step lists covers the packet count, the size and the serial;
 * separate tests cover order, refusals, copies of markers and two threads. A queue refuses packets
 * until Start, which itself queues a flush marker, so tests that want an empty running queue call
 * Start and then take one packet. Markers and queue are always built together, because the queue
 * recognises its flush and end markers by the payloads of the two packets it was given.
 */
#include "client/player/decoding/AVPacketQue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace {

// An ordinary packet with a payload buffer of the given size.
AVPacket PayloadPacket(int size) {
    // Returned as a plain struct copy, which adds no reference to the buffer: the caller owns the
    // one reference and must pass it to a queue or unref it. av_new_packet leaves the payload
    // bytes unset.
    AVPacket pkt = BlankPacket();
    if (av_new_packet(&pkt, size) < 0) {
        throw std::bad_alloc();
    }
    return pkt;
}

// The markers are declared before the queue because it is built from their addresses; members are
// destroyed in reverse, so they also outlive it.
class PacketQueueTest : public testing::Test {
protected:
    TAVMarkerPackets markers;
    TAVPacketQueue queue{&markers.flush, &markers.eof};
};

struct QueueCase {
    const char* name;
    std::function<void(TAVPacketQueue&, TAVMarkerPackets&)> steps;
    // Expected after the steps. Each queued entry adds 96 to the size besides its payload, markers
    // included: a flush marker and 1000 bytes give 96 + 1096 = 1192.
    int nbPackets;
    int size;
    int serial;
};

// No unref here: an accepted packet belongs to the queue, and a refused one has been released by
// Put. A failed ASSERT leaves only this helper, not the calling test.
void PutPayload(TAVPacketQueue& queue, int size) {
    AVPacket pkt = PayloadPacket(size);
    ASSERT_EQ(queue.Put(&pkt), 0);
}

void TakeOne(TAVPacketQueue& queue) {
    AVPacket pkt = BlankPacket();
    ASSERT_EQ(queue.Get(&pkt, 0), 1);
    if (!queue.IsMarker(pkt)) {
        av_packet_unref(&pkt);
    }
}

// Parameter names in test output.
void PrintTo(const QueueCase& c, std::ostream* os) {
    *os << c.name;
}

const QueueCase kQueueCases[] = {
    {"NewQueueIsEmpty", [](TAVPacketQueue&, TAVMarkerPackets&) {}, 0, 0, 0},
    {"NewQueueRefusesPackets",
     [](TAVPacketQueue& q, TAVMarkerPackets&) {
         AVPacket pkt = PayloadPacket(10);
         EXPECT_EQ(q.Put(&pkt), -1);
         EXPECT_EQ(pkt.buf, nullptr);  // released by the refusal
     },
     0, 0, 0},
    {"StartQueuesTheFlushMarker", [](TAVPacketQueue& q, TAVMarkerPackets&) { q.Start(); }, 1, 96,
     1},
    {"RestartGivesTheNextSerial",
     [](TAVPacketQueue& q, TAVMarkerPackets&) {
         // Abort removes nothing, so the marker of the first Start is still queued beside the
         // second one: two entries, 2 * 96 = 192, and serial 2.
         q.Start();
         q.Abort();
         q.Start();
     },
     2, 192, 2},
    {"PayloadAddsItsSizePlusOverhead",
     [](TAVPacketQueue& q, TAVMarkerPackets&) {
         q.Start();
         PutPayload(q, 1000);
     },
     2, 96 + 1096, 1},
    {"TakingAPacketRemovesWhatItAdded",
     [](TAVPacketQueue& q, TAVMarkerPackets&) {
         q.Start();
         PutPayload(q, 1000);
         TakeOne(q);  // the flush marker
         EXPECT_EQ(q.Size(), 1096);
         TakeOne(q);
     },
     0, 0, 1},
    {"FlushMarkerThroughPutRaisesTheSerial",
     [](TAVPacketQueue& q, TAVMarkerPackets& m) {
         q.Start();
         EXPECT_EQ(q.Put(&m.flush), 0);
     },
     2, 192, 2},
    {"EndMarkerKeepsTheSerial",
     [](TAVPacketQueue& q, TAVMarkerPackets& m) {
         q.Start();
         EXPECT_EQ(q.Put(&m.eof), 0);
     },
     2, 192, 1},
    {"NullPacketCountsOnlyTheOverhead",
     [](TAVPacketQueue& q, TAVMarkerPackets&) {
         q.Start();
         EXPECT_EQ(q.put_nullpacket(3), 0);
     },
     2, 192, 1},
    {"FlushEmptiesButKeepsTheSerial",
     [](TAVPacketQueue& q, TAVMarkerPackets& m) {
         // Start gives serial 1 and the flush marker raises it to 2; Flush then drops all three
         // entries without setting the serial back.
         q.Start();
         PutPayload(q, 500);
         q.Put(&m.flush);
         q.Flush();
         EXPECT_FALSE(q.AbortRequest());
     },
     0, 0, 2},
    {"AbortedQueueRefusesTheFlushMarker",
     [](TAVPacketQueue& q, TAVMarkerPackets& m) {
         q.Start();
         q.Abort();
         EXPECT_EQ(q.Put(&m.flush), -1);
     },
     1, 96, 1},
};

class PacketQueueTableTest : public testing::TestWithParam<QueueCase> {};

TEST_P(PacketQueueTableTest, CountersAfterTheSteps) {
    TAVMarkerPackets markers;
    {
        // The inner scope ends the queue before the markers, so the text checks below also show
        // that its destructor left their payloads intact.
        TAVPacketQueue queue(&markers.flush, &markers.eof);
        GetParam().steps(queue, markers);
        EXPECT_EQ(queue.NbPackets(), GetParam().nbPackets);
        EXPECT_EQ(queue.Size(), GetParam().size);
        EXPECT_EQ(queue.Serial(), GetParam().serial);
    }  // destroying the queue releases what is left (LeakSanitizer checks it)
    EXPECT_STREQ(reinterpret_cast<const char*>(markers.flush.data), "FLUSH");
    EXPECT_STREQ(reinterpret_cast<const char*>(markers.eof.data), "EOF");
}

INSTANTIATE_TEST_SUITE_P(Steps, PacketQueueTableTest, testing::ValuesIn(kQueueCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PacketQueueTest, PacketsCarryTheSerialOfTheirTime) {
    queue.Start();
    AVPacket before = PayloadPacket(8);
    before.stream_index = 1;
    queue.Put(&before);
    queue.Put(&markers.flush);
    AVPacket after = PayloadPacket(8);
    after.stream_index = 2;
    queue.Put(&after);

    struct Expected {
        int serial;
        int stream;
        bool flushMarker;
    };
    // The flush marker already carries the serial it raises: it comes out with 2, as does the
    // packet put after it, while the packet put before keeps 1. The stream of a marker entry is
    // not compared.
    const Expected expected[] = {{1, 0, true}, {1, 1, false}, {2, 0, true}, {2, 2, false}};
    for (const auto& e : expected) {
        AVPacket pkt = BlankPacket();
        int serial = -1;
        ASSERT_EQ(queue.Get(&pkt, 0, &serial), 1);
        EXPECT_EQ(serial, e.serial);
        EXPECT_EQ(pkt.data == markers.flush.data, e.flushMarker);
        if (!e.flushMarker) {
            EXPECT_EQ(pkt.stream_index, e.stream);
            av_packet_unref(&pkt);
        }
    }
}

TEST_F(PacketQueueTest, NonBlockingGetOnAnEmptyQueueLeavesTheSerialAlone) {
    queue.Start();
    TakeOne(queue);
    AVPacket pkt = BlankPacket();
    int serial = 77;
    EXPECT_EQ(queue.Get(&pkt, 0, &serial), -1);
    EXPECT_EQ(serial, 77);
}

TEST_F(PacketQueueTest, AbortedQueueGivesNothingEvenWithPacketsQueued) {
    queue.Start();
    PutPayload(queue, 100);
    queue.Abort();
    AVPacket pkt = BlankPacket();
    EXPECT_EQ(queue.Get(&pkt, 1), -1);
    EXPECT_EQ(queue.NbPackets(), 2);  // released by Flush or the destructor
}

TEST_F(PacketQueueTest, RefusedPutReleasesTheQueuesShareOfThePayload) {
    AVPacket pkt = PayloadPacket(64);
    // The second reference keeps the buffer alive after the refusal, so its count can still be
    // read: 2 before Put, 1 after.
    AVBufferRef* watcher = av_buffer_ref(pkt.buf);
    ASSERT_EQ(av_buffer_get_ref_count(watcher), 2);
    EXPECT_EQ(queue.Put(&pkt), -1);
    EXPECT_EQ(av_buffer_get_ref_count(watcher), 1);
    av_buffer_unref(&watcher);
}

TEST_F(PacketQueueTest, RefusedMarkersStayIntact) {
    EXPECT_EQ(queue.Put(&markers.eof), -1);
    EXPECT_EQ(queue.Put(&markers.flush), -1);
    EXPECT_STREQ(reinterpret_cast<const char*>(markers.eof.data), "EOF");
    EXPECT_STREQ(reinterpret_cast<const char*>(markers.flush.data), "FLUSH");
    // A refused flush marker does not raise the serial either.
    EXPECT_EQ(queue.Serial(), 0);
}

TEST_F(PacketQueueTest, MarkersAreToldByTheirPayloadAfterCopying) {
    AVPacket copy = markers.eof;
    EXPECT_TRUE(queue.IsMarker(copy));
    AVPacket empty = BlankPacket();
    EXPECT_FALSE(queue.IsMarker(empty));
}

TEST_F(PacketQueueTest, AbortWakesABlockedReader) {
    queue.Start();
    // With the flush marker still queued, Get could return 1 at once instead of waiting.
    TakeOne(queue);
    int result = 0;
    std::thread reader([&] {
        AVPacket pkt = BlankPacket();
        result = queue.Get(&pkt, 1);
    });
    // Abort may come before the reader has reached Get or while it waits; the result is -1 both
    // ways. It is read only after join, so the threads do not race on it.
    queue.Abort();
    reader.join();
    EXPECT_EQ(result, -1);
}

TEST_F(PacketQueueTest, OneProducerAndOneConsumerMovePacketsInOrder) {
    constexpr int kPackets = 100000;
    queue.Start();
    // The marker has to go first, since the loop below reads a number out of every packet it gets.
    TakeOne(queue);
    std::thread producer([&] {
        for (int i = 0; i < kPackets; ++i) {
            AVPacket pkt = PayloadPacket(4);
            std::memcpy(pkt.data, &i, sizeof i);
            queue.Put(&pkt);
        }
    });
    int received = 0;
    bool inOrder = true;
    while (received < kPackets) {
        AVPacket pkt = BlankPacket();
        int serial = 0;
        if (queue.Get(&pkt, 1, &serial) != 1) {
            break;
        }
        int value = -1;
        std::memcpy(&value, pkt.data, sizeof value);
        // Packet i carries the number i, so a lost, doubled or swapped packet breaks the match
        // with the running count. The serial stays 1 because no flush marker follows the one from
        // Start.
        inOrder = inOrder && value == received && serial == 1;
        av_packet_unref(&pkt);
        ++received;
    }
    producer.join();
    EXPECT_EQ(received, kPackets);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.NbPackets(), 0);
    EXPECT_EQ(queue.Size(), 0);
}

}  // namespace
