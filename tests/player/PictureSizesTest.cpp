// Every picture size and the common decoded formats go through the video graph: the picture
// leaves it at sizes that are multiples of 16 and shows its own colour, not black.
#include "client/player/pictures/FilterGraph.h"
#include "client/player/pictures/PictureGeometry.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A planar YUV (or grey) picture of one colour: luma y, chroma u and v.
FramePtr Solid(AVPixelFormat format, int width, int height, std::uint8_t y, std::uint8_t u,
               std::uint8_t v) {
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("no frame buffer");
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const int cw = AV_CEIL_RSHIFT(width, desc->log2_chroma_w);
    const int ch = AV_CEIL_RSHIFT(height, desc->log2_chroma_h);
    for (int row = 0; row < height; ++row)
        std::memset(frame->data[0] + row * frame->linesize[0], y, width);
    if (desc->nb_components >= 3) {
        for (int row = 0; row < ch; ++row) {
            std::memset(frame->data[1] + row * frame->linesize[1], u, cw);
            std::memset(frame->data[2] + row * frame->linesize[2], v, cw);
        }
    }
    frame->pts = 0;
    return frame;
}

struct SizeCase {
    int width;
    int height;
    AVPixelFormat format;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " " << av_get_pix_fmt_name(c.format);
}

class PictureSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(PictureSizeTest, LeavesTheGraphRoundedAndInItsColour) {
    const SizeCase c = GetParam();
    const bool grey = c.format == AV_PIX_FMT_GRAY8;
    // Red (or a light grey): never the black of the rounding.
    FramePtr in = grey ? Solid(c.format, c.width, c.height, 200, 128, 128)
                       : Solid(c.format, c.width, c.height, 81, 90, 240);
    TVideoGraphInput input;
    input.width = c.width;
    input.height = c.height;
    input.format = c.format;
    input.time_base = {1, 25};
    input.sample_aspect = {1, 1};
    input.frame_rate = {25, 1};
    TFilterGraph graph;
    ASSERT_NO_THROW(graph = BuildVideoGraph(input, "", true));
    const int factor = TinyPictureFactor(c.width, c.height);
    const int outWidth = RoundTo16(c.width * factor);
    const int outHeight = RoundTo16(c.height * factor);
    EXPECT_EQ(av_buffersink_get_w(graph.sink), outWidth);
    EXPECT_EQ(av_buffersink_get_h(graph.sink), outHeight);

    ASSERT_GE(av_buffersrc_add_frame(graph.source, in.get()), 0);
    ASSERT_GE(av_buffersrc_add_frame(graph.source, nullptr), 0);
    FramePtr out(av_frame_alloc());
    ASSERT_GE(av_buffersink_get_frame(graph.sink, out.get()), 0);
    EXPECT_EQ(out->width, outWidth);
    EXPECT_EQ(out->height, outHeight);
    EXPECT_EQ(out->width % 16, 0);
    EXPECT_EQ(out->height % 16, 0);
    // The picture covers at least half of the output in each direction, and its middle shows it.
    EXPECT_GE(2 * c.width * factor, outWidth);
    EXPECT_GE(2 * c.height * factor, outHeight);
    const int x = std::min(c.width * factor, outWidth) / 2;
    const int y = std::min(c.height * factor, outHeight) / 2;
    const std::uint8_t* px = out->data[0] + y * out->linesize[0] + x * 4;
    if (grey) {
        EXPECT_GT(px[1], 150);
    } else {
        EXPECT_GT(px[2], 200) << "red " << int(px[2]) << " green " << int(px[1]) << " blue "
                              << int(px[0]);
        EXPECT_LT(px[1], 60);
    }
    graph.Free();
}

constexpr AVPixelFormat kYuv420 = AV_PIX_FMT_YUV420P;
constexpr AVPixelFormat kJpeg420 = AV_PIX_FMT_YUVJ420P;

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureSizeTest,
    testing::Values(SizeCase{1, 1, kYuv420}, SizeCase{2, 2, kYuv420}, SizeCase{1, 1, kJpeg420},
                    SizeCase{3, 5, kYuv420}, SizeCase{1, 90, kYuv420},
                    SizeCase{7, 7, AV_PIX_FMT_YUV444P}, SizeCase{17, 17, kYuv420},
                    SizeCase{725, 1080, kYuv420}, SizeCase{1080, 725, kYuv420},
                    SizeCase{725, 1081, kJpeg420}, SizeCase{1081, 725, kJpeg420},
                    SizeCase{725, 1081, AV_PIX_FMT_YUV422P},
                    SizeCase{725, 1081, AV_PIX_FMT_YUV444P},
                    SizeCase{1367, 769, AV_PIX_FMT_YUVJ422P}, SizeCase{641, 361, AV_PIX_FMT_GRAY8},
                    SizeCase{1920, 1080, kYuv420}, SizeCase{4000, 3001, kYuv420}));

TEST(TinyPictureFactor, BringsTheShorterSideToSixteen) {
    EXPECT_EQ(TinyPictureFactor(1, 1), 16);
    EXPECT_EQ(TinyPictureFactor(2, 2), 8);
    EXPECT_EQ(TinyPictureFactor(3, 100), 6);
    EXPECT_EQ(TinyPictureFactor(7, 7), 3);
    EXPECT_EQ(TinyPictureFactor(8, 8), 1);  // padded as before: at most half of it is black
    EXPECT_EQ(TinyPictureFactor(10, 10), 1);
    EXPECT_EQ(TinyPictureFactor(0, 0), 1);
}

// The part of the graph's output that is the picture: the enlarged decoded size where the rounding
// padded it, the whole output where it cropped or where filters of the user's came after it.
TEST(ShownPictureSize, TheOutputWithoutTheRoundingsPadding) {
    struct Case {
        int width, height;  // decoded
        const char* filters;
        int outWidth, outHeight, shownWidth, shownHeight;
    } cases[] = {
        {1920, 1080, "", 1920, 1088, 1920, 1080},      {640, 360, " ", 640, 368, 640, 360},
        {1366, 768, "", 1360, 768, 1360, 768},         {1280, 720, "", 1280, 720, 1280, 720},
        {4095, 2, "", 32768, 16, 32760, 16},           {1, 1, "", 16, 16, 16, 16},
        {1920, 1080, "hflip", 1920, 1088, 1920, 1088},
    };
    for (const Case& c : cases) {
        TVideoGraphInput input;
        input.width = c.width;
        input.height = c.height;
        int width = c.outWidth;
        int height = c.outHeight;
        ShownPictureSize(input, c.filters, width, height);
        EXPECT_EQ(width, c.shownWidth) << c.width << "x" << c.height << " " << c.filters;
        EXPECT_EQ(height, c.shownHeight) << c.width << "x" << c.height << " " << c.filters;
    }
}

}  // namespace
