/*
 * Decodes short test movies with the real decoder and checks which frames come out, with what
 * times and serials. Packets go from the movie into the packet queue, and decode_frame takes them
 * from there. Most tests do both steps on one thread, so a null packet or an abort has to be in
 * place before they decode until the end; otherwise the decoder would wait for packets that nobody
 * queues. The decoder is started before packets are queued, and each flush marker then begins a
 * new serial.
 */
#include "client/player/AVLogBridge.h"
#include "client/player/decoding/Decoder.h"

#include "tests/player/TestMedia.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

class FakePlayer : public IDecoderOwner {
public:
    void NotifyPlaybackFinished() override { ++finishedNotices; }
    // Atomic because the notice comes from whichever thread runs the decoder.
    std::atomic<int> finishedNotices{0};
};

// A decoder over one stream of a test movie, fed by the test itself (no player threads).
class DecoderFixture {
public:
    // Throws when there is no such stream, since the fatal gtest assertions return from their
    // function and cannot be used in a constructor.
    DecoderFixture(const std::string& movie, AVMediaType type) : input(movie) {
        stream = input.BestStream(type);
        if (stream < 0) {
            throw std::runtime_error("no stream of the type in " + movie);
        }
        decoder =
            std::make_unique<TDecoder>(&player, input.OpenDecoder(stream), &packets, &emptyQueue);
    }
    ~DecoderFixture() {
        // The queue is aborted first, so a decoder thread waiting for a packet gives up before the
        // decoder is shut down.
        packets.Abort();
        decoder->abort(nullptr);
        av_frame_free(&frame);
    }

    // Queues up to count packets of the stream; returns how many there were.
    int QueuePackets(int count, std::vector<AVBufferRef*>* watchers = nullptr) {
        // A count beyond the end of the movie is fine: 1000 simply means the rest of the stream.
        int queued = 0;
        for (; queued < count; ++queued) {
            AVPacket pkt = BlankPacket();
            if (!input.ReadPacket(stream, &pkt)) {
                break;
            }
            // The extra reference must be taken before Put, which moves the payload out of pkt.
            // Once the count falls back to 1, only the watcher still holds the payload.
            if (watchers) {
                watchers->push_back(av_buffer_ref(pkt.buf));
            }
            // totalQueued grows only after the loop, so the sum is the packet's index over all
            // calls. With kTimedPackets at 3, packets 0 to 2 keep their stamps and packet 3 is the
            // first to lose them.
            if (withoutTimestamps && queued + totalQueued >= kTimedPackets) {
                pkt.pts = AV_NOPTS_VALUE;
                pkt.dts = AV_NOPTS_VALUE;
            }
            packets.Put(&pkt);
        }
        totalQueued += queued;
        return queued;
    }
    // Skips packets up to the next key frame after at least skip packets.
    void SkipToKeyFrame(int skip) {
        // With skip at 5, packets 0 to 4 are dropped even if one is a key frame, and the first key
        // frame from packet 5 on is queued. It has already been read from the movie, so callers
        // must count it themselves; totalQueued does not include it.
        for (int skipped = 0;; ++skipped) {
            AVPacket pkt = BlankPacket();
            ASSERT_TRUE(input.ReadPacket(stream, &pkt));
            const bool key = pkt.flags & AV_PKT_FLAG_KEY;
            if (skipped >= skip && key) {
                packets.Put(&pkt);
                return;
            }
            av_packet_unref(&pkt);
        }
    }
    // Calls decode_frame until it reports the drain or an abort; collects the video or sound
    // frames' time stamps and sample counts.
    int DecodeAll(std::vector<std::int64_t>* pts, std::vector<int>* samples = nullptr) {
        // Returns 0 after a drain and -1 after an abort. The frame's fields are copied before
        // av_frame_unref, which resets them.
        for (;;) {
            const int result = decoder->decode_frame(frame, nullptr);
            if (result != 1) {
                return result;
            }
            pts->push_back(frame->pts);
            if (samples) {
                samples->push_back(frame->nb_samples);
            }
            av_frame_unref(frame);
        }
    }

    playertest::TestInput input;
    int stream = -1;
    FakePlayer player;
    TAVMarkerPackets markers;
    TAVPacketQueue packets{&markers.flush, &markers.eof};
    std::condition_variable emptyQueue;
    // Declared after the input, owner, queue and condition it is built on, so it is destroyed
    // before them.
    std::unique_ptr<TDecoder> decoder;
    AVFrame* frame = av_frame_alloc();
    // With withoutTimestamps, only the first packets keep their time stamps (the decoder drops
    // the first frames of MP3 and AAC whole, as the encoder's delay).
    static constexpr int kTimedPackets = 3;
    bool withoutTimestamps = false;
    int totalQueued = 0;
};

TEST(DecoderTest, OnlyFramesAfterAFlushComeOutAndOldPayloadsAreFreed) {
    DecoderFixture f("av.mp4", AVMEDIA_TYPE_VIDEO);
    f.decoder->start(nullptr);
    std::vector<AVBufferRef*> oldPayloads;
    ASSERT_EQ(f.QueuePackets(5, &oldPayloads), 5);

    // A seek: the read thread queues the flush marker and the packets from the new position.
    f.packets.Put(&f.markers.flush);
    f.SkipToKeyFrame(5);
    // The 1 is the key frame packet that SkipToKeyFrame queued.
    const int afterFlush = 1 + f.QueuePackets(1000);
    f.packets.put_nullpacket(f.stream);

    std::vector<std::int64_t> pts;
    EXPECT_EQ(f.DecodeAll(&pts), 0);
    EXPECT_EQ(static_cast<int>(pts.size()), afterFlush);
    const AVStream* st = f.input.context()->streams[f.stream];
    // Converts five frame durations to the stream's time base: at 25 frames a second and a time
    // base of 1/12800 this is 2560. Frames 0 to 4, queued before the marker, all lie below it.
    const std::int64_t firstNewPts = av_rescale_q(5, av_inv_q(st->avg_frame_rate), st->time_base);
    for (const std::int64_t p : pts) {
        EXPECT_GE(p, firstNewPts);
    }
    // Starting gives serial 1 and the seek's marker serial 2. The drain then stores the serial it
    // finished in finished.
    EXPECT_EQ(f.decoder->pkt_serial, 2);
    EXPECT_EQ(f.decoder->finished, 2);
    // Taken by reference so that av_buffer_unref clears the entry in the vector.
    for (AVBufferRef*& watcher : oldPayloads) {
        EXPECT_EQ(av_buffer_get_ref_count(watcher), 1);  // the decoder dropped its reference
        av_buffer_unref(&watcher);
    }
}

TEST(DecoderTest, EndMarkerGivesOneFinishedNoticeAndDecodingGoesOn) {
    DecoderFixture f("av.mp4", AVMEDIA_TYPE_AUDIO);
    f.decoder->start(nullptr);
    const int first = f.QueuePackets(4);
    f.packets.Put(&f.markers.eof);
    const int second = f.QueuePackets(4);
    f.packets.put_nullpacket(f.stream);

    std::vector<std::int64_t> pts;
    EXPECT_EQ(f.DecodeAll(&pts), 0);
    // Still one after the drain, so the null packet gives no notice of its own.
    EXPECT_EQ(f.player.finishedNotices, 1);
    // Frames from behind the marker come out too (the first sound frame is the encoder's delay).
    EXPECT_GT(static_cast<int>(pts.size()), first);
    EXPECT_GE(static_cast<int>(pts.size()), first + second - 1);
    // The marker is shared and can be queued again, so decoding must leave its payload alone.
    EXPECT_STREQ(reinterpret_cast<const char*>(f.markers.eof.data), "EOF");
}

TEST(DecoderTest, SoundTimestampsContinueWhenPacketsCarryNone) {
    DecoderFixture f("mono22k.mp3", AVMEDIA_TYPE_AUDIO);
    f.withoutTimestamps = true;
    f.decoder->start(nullptr);
    // More than five packets, so that some lie behind the three that keep their time stamps.
    ASSERT_GT(f.QueuePackets(1000), 5);
    f.packets.put_nullpacket(f.stream);

    std::vector<std::int64_t> pts;
    std::vector<int> samples;
    EXPECT_EQ(f.DecodeAll(&pts, &samples), 0);
    ASSERT_GT(pts.size(), 5u);
    EXPECT_NE(pts[0], AV_NOPTS_VALUE);
    for (std::size_t i = 1; i < pts.size(); ++i) {
        // Each frame starts where the one before it ended: a frame of 576 samples at 1152 must be
        // followed by one at 1728.
        EXPECT_EQ(pts[i], pts[i - 1] + samples[i - 1]) << i;  // in 1/22050 s
    }
    EXPECT_EQ(f.decoder->next_pts_tb.den, 22050);
}

TEST(DecoderTest, FlushMarkerResetsFinishedAndNextPts) {
    DecoderFixture f("surround51.m4a", AVMEDIA_TYPE_AUDIO);
    // Set before start, as the fallback time for frames whose packets carry none.
    f.decoder->start_pts = 1234;
    f.decoder->start_pts_tb = AVRational{1, 1000};
    f.decoder->start(nullptr);
    f.QueuePackets(3);
    f.packets.put_nullpacket(f.stream);
    std::vector<std::int64_t> pts;
    ASSERT_EQ(f.DecodeAll(&pts), 0);
    EXPECT_EQ(f.decoder->finished, 1);

    // After a seek, packets without time stamps start from start_pts.
    f.packets.Put(&f.markers.flush);
    f.withoutTimestamps = true;
    // Makes the next packet count as being past the timed ones, so even the first packet after the
    // seek has no stamp.
    f.totalQueued = DecoderFixture::kTimedPackets;
    f.QueuePackets(3);
    f.packets.put_nullpacket(f.stream);
    ASSERT_EQ(f.decoder->decode_frame(f.frame, nullptr), 1);
    EXPECT_EQ(f.decoder->finished, 0);
    // 1234 ms at 48000 samples a second is 59232.
    EXPECT_EQ(f.frame->pts, av_rescale_q(1234, AVRational{1, 1000}, AVRational{1, 48000}));
    av_frame_unref(f.frame);
    pts.clear();
    EXPECT_EQ(f.DecodeAll(&pts), 0);
    // The flush set finished back to 0 and raised the serial, so the second drain stores 2.
    EXPECT_EQ(f.decoder->finished, 2);
}

TEST(DecoderTest, SubtitlesComeOutOneByOneAndTheDrainEnds) {
    DecoderFixture f("subtitles.mkv", AVMEDIA_TYPE_SUBTITLE);
    f.decoder->start(nullptr);
    EXPECT_EQ(f.QueuePackets(1000), 3);
    f.packets.put_nullpacket(f.stream);

    const char* const expected[] = {"first line", "second line", "third line"};
    for (const char* text : expected) {
        AVSubtitle sub{};
        ASSERT_EQ(f.decoder->decode_frame(nullptr, &sub), 1) << text;
        ASSERT_EQ(sub.num_rects, 1u);
        // The ass string holds other event fields before the text, so the text is searched for and
        // not compared whole.
        EXPECT_NE(std::string(sub.rects[0]->ass).find(text), std::string::npos)
            << sub.rects[0]->ass;
        avsubtitle_free(&sub);
    }
    AVSubtitle sub{};
    EXPECT_EQ(f.decoder->decode_frame(nullptr, &sub), 0);
    EXPECT_EQ(f.decoder->finished, 1);
}

TEST(DecoderTest, AbortedQueueEndsDecoding) {
    DecoderFixture f("av.mp4", AVMEDIA_TYPE_VIDEO);
    f.decoder->start(nullptr);
    f.QueuePackets(3);
    f.packets.Abort();
    // The abort wins over the three packets still queued: no frame comes out first.
    EXPECT_EQ(f.decoder->decode_frame(f.frame, nullptr), -1);
}

// The decoder thread fills the picture ring while this thread reads it, as in playback.
TEST(DecoderTest, DecoderThreadFillsTheRingWithSerialsAndTimestamps) {
    DecoderFixture f("av.mp4", AVMEDIA_TYPE_VIDEO);
    TFrameQueue pictures(&f.packets, 4, 1);
    TDecoder& decoder = *f.decoder;
    auto thread = std::make_unique<TPlayerThread>([&] {
        AVFrame* frame = av_frame_alloc();
        while (decoder.decode_frame(frame, nullptr) == 1) {
            TVideoFrame* vp = pictures.peek_writable();
            if (!vp) {
                break;
            }
            // Serial and time are stored before push, which makes the slot visible to the reader.
            // The time is also read before av_frame_move_ref, which resets the source frame.
            vp->serial = decoder.pkt_serial;
            vp->pts = frame->pts * av_q2d(f.input.context()->streams[f.stream]->time_base);
            av_frame_move_ref(vp->frame, frame);
            pictures.push();
        }
        av_frame_free(&frame);
    });
    // The reference is taken while thread still owns the object; after the move the pointer is
    // null.
    TPlayerThread& running = *thread;
    decoder.start(std::move(thread));
    const int queued = f.QueuePackets(1000);
    f.packets.put_nullpacket(f.stream);
    running.Start();

    double lastPts = -1;
    for (int i = 0; i < queued; ++i) {
        TVideoFrame* vp = pictures.peek_readable(true);
        ASSERT_NE(vp, nullptr);
        EXPECT_EQ(vp->serial, 1);
        EXPECT_GT(vp->pts, lastPts);
        lastPts = vp->pts;
        pictures.next();
    }
    // The ring is destroyed before the fixture, so the decoder thread has to be stopped here; the
    // fixture's destructor would come too late for a thread still using the ring.
    f.packets.Abort();
    decoder.abort(&pictures);
    EXPECT_EQ(f.packets.NbPackets(), 0);
}

TEST(PlayerThreadTest, ThreadNeverStartedEndsWithoutRunning) {
    bool ran = false;
    {
        TPlayerThread thread([&] { ran = true; });
        // The thread already has an id before Start, yet destroying it must neither run the body
        // nor hang.
        EXPECT_NE(thread.ThreadID(), std::thread::id());
    }
    EXPECT_FALSE(ran);
}

}  // namespace
