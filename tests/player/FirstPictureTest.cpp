// The first picture of each serial from a frame-threaded decoder: it comes out after the key
// frame alone, and every picture still comes out once and in order.
#include "client/player/decoding/Decoder.h"
#include "client/player/engine/OpenChoices.h"

#include "tests/player/TestMedia.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class FakePlayer : public IDecoderOwner {
public:
    void NotifyPlaybackFinished() override {}
};

// A decoder of the stream with threads of the given type (FF_THREAD_FRAME, or 0 for one thread).
AVCodecContext* OpenThreaded(const playertest::TestInput& input, int stream, int threadType) {
    return threadType ? input.OpenDecoder(stream, 4, threadType) : input.OpenDecoder(stream);
}

class Fixture {
public:
    // With quick, the frame-threaded decoder gets a single-threaded one for its first pictures.
    Fixture(const std::string& movie, bool frameThreads, bool quick) : input(movie) {
        stream = input.BestStream(AVMEDIA_TYPE_VIDEO);
        if (stream < 0) throw std::runtime_error("no picture stream in " + movie);
        decoder = std::make_unique<TDecoder>(
            &player, OpenThreaded(input, stream, frameThreads ? FF_THREAD_FRAME : 0), &packets,
            nullptr);
        if (quick) decoder->SetFirstPicture(input.OpenDecoder(stream));
        decoder->start(nullptr);
    }
    ~Fixture() {
        packets.Abort();
        decoder->abort(nullptr);
        av_frame_free(&frame);
    }

    // Queues up to count packets; from the next key frame on when toKey.
    int Queue(int count, bool toKey = false) {
        int queued = 0;
        while (queued < count) {
            AVPacket pkt = BlankPacket();
            if (!input.ReadPacket(stream, &pkt)) break;
            if (toKey && !(pkt.flags & AV_PKT_FLAG_KEY)) {
                av_packet_unref(&pkt);
                continue;
            }
            toKey = false;
            packets.Put(&pkt);
            ++queued;
        }
        return queued;
    }
    void Skip(int count) {
        for (int i = 0; i < count; ++i) {
            AVPacket pkt = BlankPacket();
            if (!input.ReadPacket(stream, &pkt)) return;
            av_packet_unref(&pkt);
        }
    }
    // Time stamps of the pictures until the drain (or an abort).
    std::vector<std::int64_t> DecodeAll() {
        std::vector<std::int64_t> pts;
        while (decoder->decode_frame(frame, nullptr) == 1) {
            pts.push_back(frame->pts);
            av_frame_unref(frame);
        }
        return pts;
    }
    // The next picture's time stamp, or nothing when none came within the wait (the queue is
    // then aborted, which ends the decoder's wait for packets).
    std::optional<std::int64_t> NextWithin(std::chrono::milliseconds wait) {
        auto result = std::async(std::launch::async,
                                 [this] { return decoder->decode_frame(frame, nullptr); });
        if (result.wait_for(wait) != std::future_status::ready) {
            packets.Abort();
            result.wait();
            return std::nullopt;
        }
        if (result.get() != 1) return std::nullopt;
        const std::int64_t pts = frame->pts;
        av_frame_unref(frame);
        return pts;
    }

    playertest::TestInput input;
    int stream = -1;
    FakePlayer player;
    TAVMarkerPackets markers;
    TAVPacketQueue packets{&markers.flush, &markers.eof};
    std::unique_ptr<TDecoder> decoder;
    AVFrame* frame = av_frame_alloc();
};

TEST(FirstPictureTest, KeyFrameAloneGivesTheFirstPicture) {
    Fixture f("bframes.mp4", true, true);
    ASSERT_EQ(f.Queue(1), 1);
    const std::optional<std::int64_t> first = f.NextWithin(std::chrono::seconds(5));
    ASSERT_TRUE(first.has_value()) << "no picture from the key frame alone";
    EXPECT_EQ(*first, 0);

    // After a seek, the key frame there alone gives its picture too.
    f.packets.Put(&f.markers.flush);
    f.Skip(6);
    ASSERT_EQ(f.Queue(1, true), 1);
    const std::optional<std::int64_t> afterSeek = f.NextWithin(std::chrono::seconds(5));
    ASSERT_TRUE(afterSeek.has_value()) << "no picture from the key frame after the seek alone";
    EXPECT_GT(*afterSeek, 0);
}

TEST(FirstPictureTest, WithoutItFrameThreadsWaitForMorePackets) {
    // What the first-picture decoder is for: the frame-threaded decoder alone holds the picture.
    Fixture f("bframes.mp4", true, false);
    ASSERT_EQ(f.Queue(1), 1);
    EXPECT_FALSE(f.NextWithin(std::chrono::milliseconds(300)).has_value());
}

TEST(FirstPictureTest, EveryPictureOnceAndInOrderAcrossASeek) {
    const auto run = [](bool frameThreads, bool quick) {
        Fixture f("bframes.mp4", frameThreads, quick);
        f.Queue(8);
        f.packets.Put(&f.markers.flush);
        f.Queue(1000, true);  // from the next key frame on
        f.packets.put_nullpacket(f.stream);
        return f.DecodeAll();
    };
    const std::vector<std::int64_t> plain = run(false, false);
    const std::vector<std::int64_t> quick = run(true, true);
    ASSERT_GT(plain.size(), 5u);
    EXPECT_EQ(quick, plain);
}

TEST(OpenChoicesTest, RtmpAddressesAreReadAsFlvWithoutMeasuringTheFrameRate) {
    for (const char* address :
         {"rtmp://h/app/name", "RTMPS://h/app/name", "rtmpt://h/a/n", "rtmpte://h/a/n"}) {
        EXPECT_TRUE(openchoices::IsRtmpAddress(address)) << address;
        ASSERT_NE(openchoices::ImpliedFormat(address), nullptr) << address;
        EXPECT_STREQ(openchoices::ImpliedFormat(address)->name, "flv");
    }
    for (const char* address :
         {"/media/rtmp.flv", "http://h/rtmp://x", "rtmpx://h/a/n", "file:rtmp"}) {
        EXPECT_FALSE(openchoices::IsRtmpAddress(address)) << address;
        EXPECT_EQ(openchoices::ImpliedFormat(address), nullptr) << address;
    }
    AVFormatContext* ic = avformat_alloc_context();
    openchoices::PrepareInput(ic, "/media/movie.mp4");
    EXPECT_EQ(ic->fps_probe_size, -1);
    openchoices::PrepareInput(ic, "rtmp://h/app/name");
    EXPECT_EQ(ic->fps_probe_size, 0);
    avformat_free_context(ic);
}

TEST(OpenChoicesTest, NoDelayOptionOnlyOnRtmpAndNeverOverAnOptionsLine) {
    AVDictionary* opts = nullptr;
    EXPECT_EQ(openchoices::AddInputOption(&opts, "/media/movie.mp4"), nullptr);
    EXPECT_EQ(av_dict_count(opts), 0);
    const char* added = openchoices::AddInputOption(&opts, "rtmp://h/app/name");
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(av_dict_get(opts, added, nullptr, 0)->value, "1");
    av_dict_free(&opts);

    av_dict_set(&opts, "tcp_nodelay", "0", 0);
    EXPECT_EQ(openchoices::AddInputOption(&opts, "rtmp://h/app/name"), nullptr);
    EXPECT_STREQ(av_dict_get(opts, "tcp_nodelay", nullptr, 0)->value, "0");
    av_dict_free(&opts);
}

TEST(OpenChoicesTest, LivePicturesDecodeWithSliceThreadsOnly) {
    AVCodecContext* avctx = avcodec_alloc_context3(nullptr);
    const int libraryChoice = avctx->thread_type;
    openchoices::PrepareVideoDecoder(avctx, false);
    EXPECT_EQ(avctx->thread_type, libraryChoice);
    openchoices::PrepareVideoDecoder(avctx, true);
    EXPECT_EQ(avctx->thread_type, FF_THREAD_SLICE);
    avcodec_free_context(&avctx);

    struct Case {
        const char* url;
        std::int64_t duration;
        const char* server;  // the metadata's "Server" entry, null for none
        bool live;
    } cases[] = {
        {"/media/a.mp4", AV_NOPTS_VALUE, nullptr, true},
        {"rtmp://host/PP_User/PID_1", 0, nullptr, true},  // a live RTMP stream
        {"/media/a.mp4", 10 * AV_TIME_BASE, nullptr, false},
        {"rtmp://host/vod/mp4:a.mp4", 10 * AV_TIME_BASE, nullptr, false},
        // Relayed live by the server, with the duration its publisher announced.
        {"rtmp://host/PP_User/PID_1", std::int64_t{14400} * AV_TIME_BASE, "NGINX RTMP", true},
        {"/media/recorded.flv", 10 * AV_TIME_BASE, "NGINX RTMP", false},  // a file is no relay
    };
    for (const Case& c : cases) {
        AVFormatContext* ic = avformat_alloc_context();
        ic->url = av_strdup(c.url);
        ic->duration = c.duration;
        if (c.server) av_dict_set(&ic->metadata, "Server", c.server, 0);
        EXPECT_EQ(openchoices::IsLive(ic), c.live) << c.url << " " << c.duration;
        avformat_free_context(ic);
    }
}

}  // namespace
