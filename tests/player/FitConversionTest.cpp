// Pictures converted straight to the painted size: when that happens, and that the picture is
// the one a full-size conversion painted by the view's nearest-neighbour scaling would show.
#include "client/player/pictures/FitConversion.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "client/player/pictures/FilterGraph.h"
#include "client/player/pictures/PictureGeometry.h"

namespace {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

TEST(ConversionTarget, TheViewsSizeOnlyWhenViewsNoLargerThanTheStreamAgreeOnIt) {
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
        {"the stream's own size: converted as painted too", {stream}, false, stream},
        {"the stream's own size beside a handler", {stream}, true, {}},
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
// a chroma row of the wrong luma row shows: of the limited range's values, or of every byte value.
FramePtr Pattern(int width, int height, AVPixelFormat format, AVColorSpace space,
                 AVColorRange range, bool everyValue = false) {
    const int low = everyValue ? 0 : 16, lumaSpan = everyValue ? 256 : 220,
              chromaSpan = everyValue ? 256 : 224;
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
                static_cast<std::uint8_t>(low + (x * 37 + y * 11) % lumaSpan);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] =
                static_cast<std::uint8_t>(low + (x * 13 + y * 71) % chromaSpan);
            frame->data[2][y * frame->linesize[2] + x] =
                static_cast<std::uint8_t>(low + (x * 53 + y * 29) % chromaSpan);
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

int Channel(std::uint32_t pixel, int index) {
    return static_cast<int>((pixel >> (8 * index)) & 0xFF);
}

// The largest difference between two BGRA pixels in any channel.
int ChannelsApart(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int i = 0; i < 4; ++i) most = std::max(most, std::abs(Channel(a, i) - Channel(b, i)));
    return most;
}

// How far the pixel lies from the colour matrix's exact colour of the source's pixel at (x, y)
// (luma of the pixel, chroma of its 4:2:0 sample), in steps of the largest channel.
double StepsFromExact(std::uint32_t pixel, const AVFrame* source, int x, int y, bool fullRange) {
    const int* table = sws_getCoefficients(source->colorspace);  // crv, cbu, cgu, cgv
    const double lumaScale = fullRange ? 1.0 : 255.0 / 219.0;
    const double chromaScale = (fullRange ? 224.0 / 255.0 : 1.0) / 65536.0;
    const double luma =
        lumaScale * (source->data[0][y * source->linesize[0] + x] - (fullRange ? 0 : 16));
    const int u = source->data[1][(y / 2) * source->linesize[1] + x / 2] - 128;
    const int v = source->data[2][(y / 2) * source->linesize[2] + x / 2] - 128;
    const double exact[3] = {luma + chromaScale * table[1] * u,
                             luma - chromaScale * (table[2] * u + table[3] * v),
                             luma + chromaScale * table[0] * v};
    double most = std::abs(Channel(pixel, 3) - 255);
    for (int i = 0; i < 3; ++i)
        most = std::max(most, std::abs(Channel(pixel, i) - std::clamp(exact[i], 0.0, 255.0)));
    return most;
}

// Each pixel is the colour matrix's colour of the source pixel under its centre, rounded within a
// step, where the library's own full-size conversion, rounding lower, lies up to three steps
// under it; black where the centre lies in the padding beyond the source.
TEST(FitConverter, ThePictureIsTheFullConversionUnderEachPixelsCentre) {
    struct Case {
        int sw, sh, dw, dh;
        AVPixelFormat format;
        AVColorSpace space;
        AVColorRange range;
        bool everyValue = false;
    };
    const Case cases[] = {
        {1920, 1088, 1270, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED},
        {1920, 1088, 1270, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {1280, 720, 711, 399, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_UNSPECIFIED},
        {640, 368, 639, 367, AV_PIX_FMT_YUVJ420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG},
        {640, 368, 17, 3, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG},
        // Values beyond the limited range: the channels saturate.
        {1920, 1088, 1280, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, true},
        {1280, 720, 960, 540, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, true},
        // Decoded sizes the player rounds to 16: the converter pads or crops as its graph does.
        {1920, 1080, 1270, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {1912, 1080, 1280, 723, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED},
        {854, 480, 847, 479, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_UNSPECIFIED},
        {640, 360, 639, 367, AV_PIX_FMT_YUVJ420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG},
        {1280, 718, 1279, 719, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG},
        // At the picture's own size: every sample in turn (the rows are read without picks).
        {1280, 720, 1280, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, true},
        {640, 368, 640, 368, AV_PIX_FMT_YUVJ420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG, true},
        {1912, 1080, 1920, 1088, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_UNSPECIFIED},
        {1278, 718, 1280, 720, AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG},
    };
    TFitConverter converter;  // one converter for all: a change of size or format is taken
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " format "
                     << c.format << " space " << c.space << (c.everyValue ? " every value" : ""));
        const FramePtr picture = Pattern(c.sw, c.sh, c.format, c.space, c.range, c.everyValue);
        const FramePtr full = FullSize(picture.get());
        const QSize rounded(RoundTo16(c.sw), RoundTo16(c.sh));
        ASSERT_EQ(QSize(full->width, full->height), rounded);
        const FramePtr fitted(converter.Convert(picture.get(), rounded, c.dw, c.dh));
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->format, AV_PIX_FMT_BGRA);
        EXPECT_EQ(fitted->width, c.dw);
        EXPECT_EQ(fitted->height, c.dh);
        EXPECT_EQ(fitted->sample_aspect_ratio.num, 1);
        const bool fullRange = c.range == AVCOL_RANGE_JPEG;
        int offExact = 0, offLibrary = 0, offBlack = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                const std::uint32_t pixel = Pixel(fitted.get(), x, y);
                const int sx = Under(x, c.dw, rounded.width()),
                          sy = Under(y, c.dh, rounded.height());
                if (ChannelsApart(pixel, Pixel(full.get(), sx, sy)) > 3) ++offLibrary;
                if (sx >= c.sw || sy >= c.sh)
                    offBlack += pixel != 0xFF000000u;
                else
                    offExact += StepsFromExact(pixel, picture.get(), sx, sy, fullRange) > 1.0;
            }
        EXPECT_EQ(offExact, 0);
        EXPECT_EQ(offLibrary, 0);
        EXPECT_EQ(offBlack, 0);
    }
}

TEST(FitConverter, OnlyPlanar420PicturesNoLargerThanTheirOwnAreConverted) {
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
