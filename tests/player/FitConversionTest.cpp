// Pictures converted straight to the painted size: when that happens, and that the picture is
// the one a full-size conversion painted by the view's nearest-neighbour scaling would show.
#include "client/player/FitConversion.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "client/player/FilterGraph.h"
#include "client/player/PictureGeometry.h"

namespace {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

TEST(ConversionTarget, TheViewsSizeOnlyWhenOnlySmallerViewsAgreeOnIt) {
    const QSize stream(1920, 1088);
    const QSize fitted(1270, 720);
    struct Case {
        const char* name;
        std::vector<QSize> painted;
        bool wholeNeeded;
        QSize want;
    };
    const Case cases[] = {
        {"one view smaller than the stream", {fitted}, false, fitted},
        {"two views of one size", {fitted, fitted}, false, fitted},
        {"a display handler needs the stream's size", {fitted}, true, {}},
        {"no view", {}, false, {}},
        {"a view that needs the picture as it is", {QSize()}, false, {}},
        {"one of two views needs it as it is", {fitted, QSize()}, false, {}},
        {"views of two sizes", {fitted, QSize(640, 360)}, false, {}},
        {"a view larger than the stream", {QSize(2540, 1440)}, false, {}},
        {"larger one way", {QSize(1000, 1200)}, false, {}},
        {"the stream's own size", {stream}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversionTarget(stream, c.painted, c.wholeNeeded), c.want) << c.name;
    EXPECT_EQ(ConversionTarget(QSize(), {fitted}, false), QSize());
}

TEST(ConversionTarget, TheAskSurvivesPacking) {
    const TFitAsk ask{QSize(1920, 1088), QSize(1270, 720)};
    const TFitAsk back = TFitAsk::Unpack(ask.Pack());
    EXPECT_EQ(back.picture, ask.picture);
    EXPECT_EQ(back.target, ask.target);
    EXPECT_TRUE(TFitAsk::Unpack(0).target.isEmpty());
}

// A 4:2:0 picture in which neighbouring pixels differ, so that a pixel from the wrong place or
// a chroma row of the wrong luma row shows.
FramePtr Pattern(int width, int height, AVPixelFormat format, AVColorSpace space,
                 AVColorRange range) {
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->colorspace = space;
    frame->color_range = range;
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("no frame buffer");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->data[0][y * frame->linesize[0] + x] =
                static_cast<std::uint8_t>(16 + (x * 37 + y * 11) % 220);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] =
                static_cast<std::uint8_t>(16 + (x * 13 + y * 71) % 224);
            frame->data[2][y * frame->linesize[2] + x] =
                static_cast<std::uint8_t>(16 + (x * 53 + y * 29) % 224);
        }
    frame->pts = 0;
    frame->sample_aspect_ratio = AVRational{1, 1};
    return frame;
}

// The player's own full-size conversion of the picture (its video graph in RGB mode).
FramePtr FullSize(const AVFrame* picture) {
    TVideoGraphInput input;
    input.width = picture->width;
    input.height = picture->height;
    input.format = static_cast<AVPixelFormat>(picture->format);
    input.time_base = AVRational{1, 25};
    input.sample_aspect = AVRational{1, 1};
    TFilterGraph graph = BuildVideoGraph(input, "", true);
    FramePtr in(av_frame_clone(picture));
    FramePtr out(av_frame_alloc());
    const bool ok = av_buffersrc_add_frame(graph.source, in.get()) >= 0 &&
                    av_buffersrc_add_frame(graph.source, nullptr) >= 0 &&
                    av_buffersink_get_frame(graph.sink, out.get()) >= 0;
    graph.Free();
    if (!ok) throw std::runtime_error("no converted picture");
    return out;
}

int Under(int i, int n, int m) {
    return static_cast<int>((2LL * i + 1) * m / (2LL * n));
}

std::uint32_t Pixel(const AVFrame* frame, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(frame->data[0] + y * frame->linesize[0])[x];
}

TEST(FitConverter, ThePictureIsTheFullConversionUnderEachPixelsCentre) {
    struct Case {
        int sw, sh, dw, dh;
        AVPixelFormat format;
        AVColorSpace space;
        AVColorRange range;
    };
    const Case cases[] = {
        {1920, 1088, 1270, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED},
        {1920, 1088, 1270, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {1280, 720, 711, 399, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_UNSPECIFIED},
        {640, 368, 639, 367, AV_PIX_FMT_YUVJ420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG},
        {640, 368, 17, 3, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG},
        // Decoded sizes the player rounds to 16: the converter pads or crops as its graph does.
        {1920, 1080, 1270, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {1912, 1080, 1280, 723, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED},
        {854, 480, 847, 479, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_UNSPECIFIED},
        {640, 360, 639, 367, AV_PIX_FMT_YUVJ420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG},
        {1280, 718, 1279, 719, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG},
    };
    TFitConverter converter;  // one converter for all: a change of size or format is taken
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh
                                        << " format " << c.format << " space " << c.space);
        const FramePtr picture = Pattern(c.sw, c.sh, c.format, c.space, c.range);
        const FramePtr full = FullSize(picture.get());
        const QSize rounded(RoundTo16(c.sw), RoundTo16(c.sh));
        ASSERT_EQ(QSize(full->width, full->height), rounded);
        const FramePtr fitted(converter.Convert(picture.get(), rounded, c.dw, c.dh));
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->format, AV_PIX_FMT_BGRA);
        EXPECT_EQ(fitted->width, c.dw);
        EXPECT_EQ(fitted->height, c.dh);
        EXPECT_EQ(fitted->sample_aspect_ratio.num, 1);
        int wrong = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                if (Pixel(fitted.get(), x, y) != Pixel(full.get(), Under(x, c.dw, rounded.width()),
                                                       Under(y, c.dh, rounded.height())))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FitConverter, OnlySmallerPlanar420PicturesAreConverted) {
    TFitConverter converter;
    const FramePtr picture =
        Pattern(64, 32, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED);
    EXPECT_EQ(converter.Convert(picture.get(), 65, 32), nullptr);
    EXPECT_EQ(converter.Convert(picture.get(), 0, 16), nullptr);
    FramePtr other(av_frame_alloc());
    other->format = AV_PIX_FMT_YUV444P;
    other->width = 64;
    other->height = 32;
    ASSERT_GE(av_frame_get_buffer(other.get(), 0), 0);
    EXPECT_EQ(converter.Convert(other.get(), 32, 16), nullptr);
}

}  // namespace
