// Decoder rules that only show with media whose decoding order differs from its display order,
// with several threads, or when a marker reaches the wrong decoder; and the frame-ring and
// packet-queue seams the player's threads rely on.
#include "client/player/PlayerThread.h"
#include "client/player/decoding/Decoder.h"

#include "tests/player/TestMedia.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

using testsupport::Watchdog;

class CountingOwner : public IDecoderOwner {
public:
    void NotifyPlaybackFinished() override { ++finished; }
    std::atomic<int> finished{0};
};

enum class Stamps { Keep, DtsOnly };

struct Feed {
    Feed(const std::string& movie, AVMediaType type) : input(movie) {
        stream = input.BestStream(type);
        decoder =
            std::make_unique<TDecoder>(&owner, input.OpenDecoder(stream), &packets, &emptyQueue);
    }
    ~Feed() {
        packets.Abort();
        decoder.reset();
        av_frame_free(&frame);
    }
    // Queues up to count packets of the stream (from a key frame after skip packets when given).
    int Queue(int count, Stamps stamps = Stamps::Keep, int skipToKeyAfter = -1) {
        int queued = 0;
        int skipped = 0;
        while (queued < count) {
            AVPacket pkt = BlankPacket();
            if (!input.ReadPacket(stream, &pkt)) break;
            if (skipToKeyAfter >= 0 &&
                (skipped < skipToKeyAfter || !(pkt.flags & AV_PKT_FLAG_KEY))) {
                ++skipped;
                av_packet_unref(&pkt);
                continue;
            }
            skipToKeyAfter = -1;
            if (stamps == Stamps::DtsOnly) pkt.pts = AV_NOPTS_VALUE;
            EXPECT_EQ(packets.Put(&pkt), 0);
            ++queued;
        }
        return queued;
    }
    std::vector<std::int64_t> DecodeAllPts() {
        std::vector<std::int64_t> pts;
        while (decoder->decode_frame(frame, nullptr) == 1) {
            pts.push_back(frame->pts);
            av_frame_unref(frame);
        }
        return pts;
    }
    double Seconds(std::int64_t ts) const {
        return ts * av_q2d(input.context()->streams[stream]->time_base);
    }

    playertest::TestInput input;
    int stream = -1;
    CountingOwner owner;
    TAVMarkerPackets markers;
    TAVPacketQueue packets{&markers.flush, &markers.eof};
    std::condition_variable emptyQueue;
    std::unique_ptr<TDecoder> decoder;
    AVFrame* frame = av_frame_alloc();
};

TEST(DecoderRulesTest, BFrameMediaReordersInTheDecoder) {
    Feed f("bframes.mp4", AVMEDIA_TYPE_VIDEO);
    EXPECT_GT(f.input.context()->streams[f.stream]->codecpar->video_delay, 0);
}

// Frames the codec still holds from before a seek must not come out after it.
TEST(DecoderRulesTest, FlushMarkerEmptiesTheCodec) {
    Feed f("bframes.mp4", AVMEDIA_TYPE_VIDEO);
    f.decoder->start(nullptr);
    f.Queue(6);
    ASSERT_EQ(f.decoder->decode_frame(f.frame, nullptr),
              1);  // the codec now holds reordered frames
    av_frame_unref(f.frame);
    f.packets.Put(&f.markers.flush);
    f.Queue(1000, Stamps::Keep, 12);
    f.packets.put_nullpacket(f.stream);
    const std::vector<std::int64_t> pts = f.DecodeAllPts();
    ASSERT_FALSE(pts.empty());
    for (const std::int64_t p : pts) {
        EXPECT_GE(f.Seconds(p), 0.47) << "a frame from before the seek";
    }
}

// Packets with only a decoding time stamp still give pictures with a time.
TEST(DecoderRulesTest, PicturesTakeTheBestEffortTimestamp) {
    Feed f("bframes.mp4", AVMEDIA_TYPE_VIDEO);
    f.decoder->start(nullptr);
    f.Queue(1000, Stamps::DtsOnly);
    f.packets.put_nullpacket(f.stream);
    const std::vector<std::int64_t> pts = f.DecodeAllPts();
    ASSERT_GT(pts.size(), 20u);
    int timed = 0;
    for (const std::int64_t p : pts) {
        timed += p != AV_NOPTS_VALUE;
    }
    // The library cannot guess the last reordered ones; every other picture has a time.
    EXPECT_GE(timed, static_cast<int>(pts.size()) - 2);
}

// Only sound and video report the end: a subtitle decoder passes the marker by.
TEST(DecoderRulesTest, EndMarkerNeverFinishesThroughSubtitles) {
    Feed f("subtitles.mkv", AVMEDIA_TYPE_SUBTITLE);
    f.decoder->start(nullptr);
    f.Queue(1);
    f.packets.Put(&f.markers.eof);
    f.Queue(1000);
    f.packets.put_nullpacket(f.stream);
    int subtitles = 0;
    for (;;) {
        AVSubtitle sub{};
        if (f.decoder->decode_frame(nullptr, &sub) != 1) break;
        ++subtitles;
        avsubtitle_free(&sub);
    }
    EXPECT_EQ(subtitles, 3);
    EXPECT_EQ(f.owner.finished, 0);
}

// A decoder that finds its queue empty wakes the read thread at once.
TEST(DecoderRulesTest, EmptyQueueIsSignalled) {
    Feed f("av.mp4", AVMEDIA_TYPE_VIDEO);
    f.decoder->start(nullptr);
    std::mutex m;
    std::unique_lock lock(m);
    std::thread decoding([&] {
        { std::lock_guard entered(m); }  // only once this thread waits below
        AVFrame* frame = av_frame_alloc();
        while (f.decoder->decode_frame(frame, nullptr) == 1) av_frame_unref(frame);
        av_frame_free(&frame);
    });
    const bool woken = f.emptyQueue.wait_for(lock, 10s) == std::cv_status::no_timeout;
    lock.unlock();
    f.packets.Abort();
    decoding.join();
    EXPECT_TRUE(woken);
}

// Flushes racing with subtitle decoding: a subtitle made stale by a flush is freed (the leak
// checker of the sanitizer builds sees one that is not).
TEST(DecoderRulesTest, SubtitlesOfAFlushedSerialNeverComeOut) {
    Feed f("subtitles.mkv", AVMEDIA_TYPE_SUBTITLE);
    std::vector<AVPacket> source;
    for (;;) {
        AVPacket pkt = BlankPacket();
        if (!f.input.ReadPacket(f.stream, &pkt)) break;
        source.push_back(pkt);
    }
    ASSERT_EQ(source.size(), 3u);
    f.decoder->start(nullptr);
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        for (int round = 0; round < 300 && !stop; ++round) {
            for (const AVPacket& s : source) {
                AVPacket copy = BlankPacket();
                av_packet_ref(&copy, &s);
                f.packets.Put(&copy);
            }
            f.packets.Put(&f.markers.flush);
            std::this_thread::yield();
        }
        f.packets.put_nullpacket(f.stream);
        while (!stop) std::this_thread::sleep_for(1ms);
    });
    int handedOut = 0;
    for (;;) {
        AVSubtitle sub{};
        const int got = f.decoder->decode_frame(nullptr, &sub);
        if (got != 1) break;
        ++handedOut;
        avsubtitle_free(&sub);
        if (handedOut > 5000) break;
    }
    stop = true;
    feeder.join();
    EXPECT_LE(handedOut, 900);  // never more than were queued
    for (AVPacket& s : source) av_packet_unref(&s);
}

// The destructor wakes a decoder thread blocked on its full frame ring.
TEST(DecoderRulesTest, DestroyingTheDecoderWakesItsFullRing) {
    Feed f("av.mp4", AVMEDIA_TYPE_VIDEO);
    TFrameQueue ring(&f.packets, 1, 0);
    std::atomic<int> pushed{0};
    TDecoder& decoder = *f.decoder;
    auto thread = std::make_unique<TPlayerThread>([&] {
        AVFrame* frame = av_frame_alloc();
        while (decoder.decode_frame(frame, nullptr) == 1) {
            TVideoFrame* vp = ring.peek_writable();
            if (!vp) break;
            av_frame_move_ref(vp->frame, frame);
            ring.push();
            ++pushed;
        }
        av_frame_free(&frame);
    });
    TPlayerThread& running = *thread;
    decoder.start(std::move(thread), &ring);
    f.Queue(1000);
    running.Start();
    while (pushed < 1) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);  // now waiting for a free slot
    Watchdog watchdog("destroying a decoder on a full ring", 20s);
    f.decoder.reset();
    EXPECT_EQ(pushed, 1);
}

// A thread that ends by an exception is counted, one that returns or never starts is not.
TEST(PlayerThreadTest, OnlyAnEndByAnExceptionCountsAsAFailure) {
    struct Case {
        const char* name;
        std::function<void()> body;
        bool start;
        int failures;
    };
    const Case cases[] = {
        {"returns", [] {}, true, 0},
        {"throws an exception", [] { throw std::runtime_error("config graph failed"); }, true, 1},
        {"throws something else", [] { throw 1; }, true, 1},
        {"never started", [] { throw std::runtime_error("not run"); }, false, 0},
    };
    for (const Case& c : cases) {
        const int before = PlayerThreadFailures();
        {
            TPlayerThread thread(c.body);
            if (c.start) thread.Start();
            thread.WaitFor();
        }
        EXPECT_EQ(PlayerThreadFailures() - before, c.failures) << c.name;
    }
}

// ---- seams ----

TEST(FrameQueueSeamTest, WriterFlushDropsOnlyWhatWasPushedBefore) {
    TAVMarkerPackets markers;
    TAVPacketQueue packets(&markers.flush, &markers.eof);
    packets.Start();
    TFrameQueue ring(&packets, 4, 1);
    const auto push = [&](std::int64_t pos) {
        TVideoFrame* vp = ring.peek_writable();
        ASSERT_NE(vp, nullptr);
        vp->pos = pos;
        ring.push();
    };
    push(1);
    push(2);
    std::thread writer([&] {
        ring.flush();  // from the writer's side, while the reader may run
        push(3);
    });
    writer.join();
    ASSERT_EQ(ring.nb_remaining(), 1);
    TVideoFrame* vp = ring.peek_readable(false);
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->pos, 3);
}

TEST(FrameQueueSeamTest, FlushWhileTheReaderRunsNeverShowsAnOldFrame) {
    TAVMarkerPackets markers;
    TAVPacketQueue packets(&markers.flush, &markers.eof);
    packets.Start();
    TFrameQueue ring(&packets, 3, 1);
    constexpr int kRounds = 2000;
    std::atomic<std::int64_t> flushedBelow{0};
    std::thread writer([&] {
        for (int i = 1; i <= kRounds; ++i) {
            TVideoFrame* vp = ring.peek_writable();
            if (!vp) return;
            vp->pos = i;
            if (i % 7 == 0) {
                ring.flush();
                flushedBelow = i;  // frames up to i - 1 are gone
            }
            ring.push();
        }
    });
    std::int64_t last = 0;
    bool ordered = true;
    bool oldSeen = false;
    while (last < kRounds) {
        TVideoFrame* vp = ring.peek_readable(true);
        if (!vp) break;
        ordered = ordered && vp->pos > last;
        const std::int64_t below = flushedBelow.load();
        oldSeen = oldSeen || vp->pos < below - 3;  // older than what the ring can still hold
        last = vp->pos;
        ring.next();
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_FALSE(oldSeen);
}

TEST(FrameQueueSeamTest, PacketQueueCanBeReplacedWhileReading) {
    TAVMarkerPackets markers;
    TAVPacketQueue first(&markers.flush, &markers.eof);
    TAVPacketQueue second(&markers.flush, &markers.eof);
    first.Start();
    TFrameQueue ring(&first, 2, 0);
    std::thread reader([&] { EXPECT_EQ(ring.peek_readable(true), nullptr); });
    std::this_thread::sleep_for(10ms);
    ring.SetPacketQueue(&second);  // aborted: the waiting reader gives up
    reader.join();
    EXPECT_EQ(ring.PacketQueue(), &second);
}

TEST(PacketQueueSeamTest, PutTakesThePayloadAndLeavesTheRecordBlank) {
    TAVMarkerPackets markers;
    TAVPacketQueue queue(&markers.flush, &markers.eof);
    queue.Start();
    AVPacket pkt = BlankPacket();
    ASSERT_EQ(av_new_packet(&pkt, 100), 0);
    ASSERT_EQ(queue.Put(&pkt), 0);
    EXPECT_EQ(pkt.data, nullptr);
    EXPECT_EQ(pkt.buf, nullptr);
    av_packet_unref(&pkt);  // harmless now: the queue's copy keeps its payload
    AVPacket out = BlankPacket();
    ASSERT_EQ(queue.Get(&out, 0), 1);  // the flush marker of Start
    ASSERT_EQ(queue.Get(&out, 0), 1);
    EXPECT_EQ(out.size, 100);
    ASSERT_NE(out.buf, nullptr);
    EXPECT_EQ(av_buffer_get_ref_count(out.buf), 1);
    av_packet_unref(&out);
    // Markers stay as they are, and only the marker itself raises the serial.
    const int serial = queue.Serial();
    ASSERT_EQ(queue.Put(&markers.flush), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(markers.flush.data), "FLUSH");
    EXPECT_EQ(queue.Serial(), serial + 1);
    AVPacket copy = markers.flush;
    ASSERT_EQ(queue.Put(&copy), 0);
    EXPECT_EQ(queue.Serial(), serial + 1);
}

}  // namespace
