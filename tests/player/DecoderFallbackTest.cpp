// A decoder that fails its first packets (a hardware decoder without working hardware) hands
// over to the software decoder, which is given those packets again and shows every picture.
#include "client/player/decoding/Decoder.h"

#include "tests/player/TestMedia.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Stands in for the player the decoder reports to. The test learns of the end from its own loop,
// so the report can be ignored.
class NoPlayer : public IDecoderOwner {
public:
    void NotifyPlaybackFinished() override {}
};

// A context of another codec than the stream's: every packet fails in it.
AVCodecContext* WrongDecoder(const AVStream* st) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_HEVC);
    AVCodecContext* avctx = avcodec_alloc_context3(codec);
    avctx->pkt_timebase = st->time_base;
    // With a single thread there is no frame threading, which would report a packet's error only
    // some packets later.
    avctx->thread_count = 1;
    // Freeing also sets the pointer to null, so a failed open reaches the caller's check as null.
    if (avcodec_open2(avctx, codec, nullptr) < 0) avcodec_free_context(&avctx);
    return avctx;
}

struct FallbackCase {
    const char* name;
    bool firstFails;
};

class DecoderFallbackTest : public testing::TestWithParam<FallbackCase> {};

TEST_P(DecoderFallbackTest, PicturesComeFromTheFirstPacketOn) {
    const FallbackCase c = GetParam();
    playertest::TestInput input("av.mp4");
    const int stream = input.BestStream(AVMEDIA_TYPE_VIDEO);
    ASSERT_GE(stream, 0);
    const AVStream* st = input.context()->streams[stream];
    TAVMarkerPackets markers;
    TAVPacketQueue packets(&markers.flush, &markers.eof);
    NoPlayer player;
    AVCodecContext* first = c.firstFails ? WrongDecoder(st) : input.OpenDecoder(stream);
    ASSERT_NE(first, nullptr);
    TDecoder decoder(&player, first, &packets, nullptr);
    std::atomic<int> replacements{0};
    decoder.SetFallback(
        [&]() -> AVCodecContext* {
            // Counts the requests for a replacement, so the test can tell one handover from
            // several, or from none when the first decoder works.
            ++replacements;
            return input.OpenDecoder(stream);
        },
        3);
    decoder.start(nullptr);
    int queued = 0;
    for (; queued < 25; ++queued) {
        AVPacket pkt = BlankPacket();
        // Leaving the loop here skips the increment, so queued is the number of packets really put
        // in, 25 at most.
        if (!input.ReadPacket(stream, &pkt)) break;
        packets.Put(&pkt);
    }
    packets.put_nullpacket(stream);  // the end: the decoder drains
    AVFrame* frame = av_frame_alloc();
    int pictures = 0;
    std::int64_t firstPts = AV_NOPTS_VALUE;
    while (pictures < queued) {
        const int got = decoder.decode_frame(frame, nullptr);
        // Also stops when the decoder has nothing more to give, so lost pictures show up as a
        // lower count below instead of an endless loop.
        if (got <= 0) break;
        // Kept from the first picture only. The expected stamp of 0 shows that the pictures begin
        // at the start of the stream; had the failed packets been lost, the first one would come
        // later.
        if (pictures++ == 0) firstPts = frame->pts;
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    EXPECT_EQ(pictures, queued) << "every packet gives its picture, the first ones too";
    EXPECT_EQ(firstPts, 0);
    EXPECT_EQ(decoder.FellBack(), c.firstFails);
    EXPECT_EQ(replacements, c.firstFails ? 1 : 0);
    // Holds in both cases: the failing decoder starts as HEVC, so finding H.264 here means that
    // the context was replaced.
    EXPECT_EQ(decoder.avctx()->codec_id, AV_CODEC_ID_H264);
    packets.Abort();
    decoder.abort(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Decoders, DecoderFallbackTest,
                         testing::Values(FallbackCase{"FailingHandsOver", true},
                                         FallbackCase{"WorkingKeepsIt", false}),
                         [](const testing::TestParamInfo<FallbackCase>& c) {
                             // Becomes the last part of the test's name, so it may contain only
                             // letters, digits and underscores and must be unique.
                             return std::string(c.param.name);
                         });

}  // namespace
