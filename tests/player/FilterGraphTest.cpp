/*
 * Builds libavfilter graphs for pictures and sound and checks their results down to single pixels
 * and samples. SolidYuv and ConstantSound make the input frames, InputOf and FormatOf describe the
 * input to the builders, and Graph pushes one frame through and frees the graph. A description has
 * to be taken before the frame is run, because feeding a frame empties it. The remaining tests
 * check the argument strings, the order of filters and the list options without running any
 * frames.
 */
#include "client/player/pictures/FilterGraph.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct FrameDeleter {
    // av_frame_free wants the address of a pointer and nulls it; here that is only the parameter's
    // copy.
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Owns the graph and frees it in the destructor. It must not be copied, or both copies would free
// the same graph.
struct Graph {
    TFilterGraph g;
    explicit Graph(TFilterGraph built) : g(built) {}
    ~Graph() { g.Free(); }
    // Feeds one frame and the end of input; the first frame that comes out.
    FramePtr Run(AVFrame* in) {
        // The source takes over the frame's references and resets it, so in is blank afterwards
        // and its size and format can no longer be read.
        EXPECT_GE(av_buffersrc_add_frame(g.source, in), 0);
        // A null frame marks the end of input, which makes filters that hold frames back give them
        // out.
        EXPECT_GE(av_buffersrc_add_frame(g.source, nullptr), 0);
        FramePtr out(av_frame_alloc());
        // A negative result means no frame came out; the caller gets null and out is freed.
        if (av_buffersink_get_frame(g.sink, out.get()) < 0) return nullptr;
        return out;
    }
};

// A YUV 4:2:0 picture of one colour; the buffer's padding beyond the picture is filled with
// bright garbage, which must never show.
FramePtr SolidYuv(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    // Format and size have to be set before this call, which works out the planes and row lengths
    // from them.
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("no frame buffer");
    for (int plane = 0; plane < 3; ++plane) {
        // Planes may share one buffer; then the later entries of buf are null and the first buffer
        // holds them all. The whole buffer is filled first, and the visible rows are written over
        // it below.
        AVBufferRef* buffer = frame->buf[plane] ? frame->buf[plane] : frame->buf[0];
        std::memset(buffer->data, 0xEB, buffer->size);
    }
    // Chroma planes have half the size, rounded up so that an odd last column or row is covered: a
    // width of 5 needs 3 chroma samples.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    for (int row = 0; row < height; ++row)
        std::memset(frame->data[0] + row * frame->linesize[0], y, width);
    for (int row = 0; row < ch; ++row) {
        std::memset(frame->data[1] + row * frame->linesize[1], u, cw);
        std::memset(frame->data[2] + row * frame->linesize[2], v, cw);
    }
    frame->pts = 0;
    return frame;
}

TVideoGraphInput InputOf(const AVFrame* frame) {
    TVideoGraphInput input;
    input.width = frame->width;
    input.height = frame->height;
    input.format = static_cast<AVPixelFormat>(frame->format);
    input.time_base = {1, 25};
    input.sample_aspect = {1, 1};
    input.frame_rate = {25, 1};
    return input;
}

// Valid for BGRA pictures only: four bytes a pixel, in the order blue, green, red, alpha. Rows are
// linesize bytes apart, which can be more than width * 4.
const std::uint8_t* Pixel(const AVFrame* frame, int x, int y) {
    return frame->data[0] + y * frame->linesize[0] + x * 4;
}

TEST(VideoGraph, BringsPicturesToRoundedSizesInTheModesFormat) {
    struct Case {
        int width, height, outWidth, outHeight;
        bool rgb;
    };
    // Sizes go to the nearest multiple of 16, and halfway goes up: 1366 is 6 above 1360 and 10
    // below 1376, so it shrinks to 1360; 1080 is 67.5 times 16, so it grows to 1088; 10 becomes
    // 16; 768 is a multiple already.
    const Case cases[] = {{1920, 1080, 1920, 1088, true},
                          {1366, 768, 1360, 768, true},
                          {10, 10, 16, 16, true},
                          {1366, 1080, 1360, 1088, true},
                          {10, 10, 16, 16, false}};
    for (const Case& c : cases) {
        FramePtr in = SolidYuv(c.width, c.height, 81, 90, 240);
        Graph graph(BuildVideoGraph(InputOf(in.get()), "", c.rgb));
        // The sink knows its size as soon as the graph is configured, before any frame has passed.
        EXPECT_EQ(av_buffersink_get_w(graph.g.sink), c.outWidth);
        EXPECT_EQ(av_buffersink_get_h(graph.g.sink), c.outHeight);
        FramePtr out = graph.Run(in.get());
        ASSERT_TRUE(out) << c.width;
        EXPECT_EQ(out->width, c.outWidth);
        EXPECT_EQ(out->height, c.outHeight);
        EXPECT_EQ(out->format, c.rgb ? AV_PIX_FMT_BGRA : AV_PIX_FMT_YUV420P);
    }
}

TEST(VideoGraph, RowsAddedAtTheBottomAreBlack) {
    FramePtr in = SolidYuv(1920, 1080, 81, 90, 240);  // red
    Graph graph(BuildVideoGraph(InputOf(in.get()), "", true));
    FramePtr out = graph.Run(in.get());
    ASSERT_TRUE(out);
    ASSERT_EQ(out->height, 1088);
    for (int x : {0, 960, 1919}) {
        // Row 1079 is the last one of the source picture and must still be red; the limits leave
        // room for rounding in the colour conversion.
        const std::uint8_t* red = Pixel(out.get(), x, 1079);
        EXPECT_GT(red[2], 230) << x;
        EXPECT_LT(red[1], 25) << x;
        EXPECT_LT(red[0], 25) << x;
    }
    for (int y = 1080; y < 1088; ++y)
        for (int x = 0; x < 1920; ++x) {
            const std::uint8_t* p = Pixel(out.get(), x, y);
            // Exactly zero, without tolerance: garbage read from the buffer's padding would show
            // here. ASSERT stops at the first bad pixel, as there are 15360 of them.
            ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << x << "," << y;
        }
}

TEST(VideoGraph, ColumnsAddedAtTheRightAreBlack) {
    FramePtr in = SolidYuv(10, 10, 81, 90, 240);
    Graph graph(BuildVideoGraph(InputOf(in.get()), "", true));
    FramePtr out = graph.Run(in.get());
    ASSERT_TRUE(out);
    EXPECT_GT(Pixel(out.get(), 9, 9)[2], 230);
    for (int y = 0; y < 16; ++y)
        for (int x = y < 10 ? 10 : 0; x < 16; ++x)
            EXPECT_EQ(Pixel(out.get(), x, y)[2], 0) << x << "," << y;
}

TEST(VideoGraph, UserFiltersRunBetweenSourceAndCrop) {
    // Left half red, right half blue; hflip swaps them.
    FramePtr in = SolidYuv(64, 32, 81, 90, 240);
    // The right half starts at byte 32 in the luma plane but at byte 16 in the chroma planes,
    // which are half as wide.
    for (int row = 0; row < 32; ++row)
        std::memset(in->data[0] + row * in->linesize[0] + 32, 41, 32);
    for (int row = 0; row < 16; ++row) {
        std::memset(in->data[1] + row * in->linesize[1] + 16, 240, 16);
        std::memset(in->data[2] + row * in->linesize[2] + 16, 110, 16);
    }
    Graph graph(BuildVideoGraph(InputOf(in.get()), "hflip", true));
    // The user's filter stands first in the graph's list, although the frame reaches it through
    // the source.
    EXPECT_STREQ(graph.g.graph->filters[0]->filter->name, "hflip");
    FramePtr out = graph.Run(in.get());
    ASSERT_TRUE(out);
    EXPECT_GT(Pixel(out.get(), 4, 4)[0], 200);   // blue now on the left
    EXPECT_GT(Pixel(out.get(), 60, 4)[2], 200);  // red on the right
}

TEST(VideoGraph, FailuresTellWhatWentWrong) {
    FramePtr in = SolidYuv(32, 32, 16, 128, 128);
    struct Case {
        std::string filters, message;
    };
    // An unknown name already fails while the text is parsed. split parses, but it has two outputs
    // and only one gets connected, so it fails when the graph is configured.
    const Case cases[] = {{"nosuchfilter", "Parse Graph Failed with Filter nosuchfilter"},
                          {"split", "config graph failed"}};
    for (const Case& c : cases) {
        try {
            TFilterGraph graph = BuildVideoGraph(InputOf(in.get()), c.filters, true);
            // Reached only if the build wrongly succeeds; the graph is then freed before the
            // failure is recorded.
            graph.Free();
            ADD_FAILURE() << "built with " << c.filters;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(FilterGraph, AddedFiltersMoveToTheFrontInOrder) {
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext *source = nullptr, *sink = nullptr;
    ASSERT_GE(
        avfilter_graph_create_filter(
            &source, avfilter_get_by_name("buffer"), "src",
            "video_size=32x32:pix_fmt=yuv420p:time_base=1/25:pixel_aspect=1/1", nullptr, graph),
        0);
    ASSERT_GE(avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "sink",
                                           nullptr, nullptr, graph),
              0);
    // Source and sink were created first and so stood at the front of the list; afterwards hflip
    // and vflip come before them. The blanks around the filter text must do no harm.
    EXPECT_GE(ConfigureFilterGraph(graph, " hflip,vflip ", source, sink), 0);
    // At least four, since libavfilter may insert conversion filters of its own while configuring.
    ASSERT_GE(graph->nb_filters, 4u);
    EXPECT_STREQ(graph->filters[0]->filter->name, "hflip");
    EXPECT_STREQ(graph->filters[1]->filter->name, "vflip");
    avfilter_graph_free(&graph);
}

TEST(SetIntListOption, RejectsListsTooLongForTheOption) {
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext* sink = nullptr;
    ASSERT_GE(avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "sink",
                                           nullptr, nullptr, graph),
              0);
    // The -1 ends the list and is also the terminator passed to SetIntListOption.
    const int formats[] = {AV_PIX_FMT_BGRA, -1};
    EXPECT_GE(SetIntListOption(sink, "pix_fmts", formats, -1, AV_OPT_SEARCH_CHILDREN), 0);
    // 600000000 entries of 4 bytes make 2400000000 bytes, more than an int can hold. The call has
    // to refuse this before it reads the list, which really has two entries.
    EXPECT_EQ(SetBinaryListOption(sink, "pix_fmts", formats, 600000000u, 4, AV_OPT_SEARCH_CHILDREN),
              AVERROR(EINVAL));
    avfilter_graph_free(&graph);
}

TEST(VideoSourceArgs, NamesTheFormatAndAddsAKnownFrameRate) {
    TVideoGraphInput input;
    input.width = 1920;
    input.height = 1080;
    input.format = AV_PIX_FMT_YUV420P;
    input.time_base = {1, 90000};
    // An unknown aspect of 0/0 is written as 0/1, so the text never has a zero denominator here.
    // The frame rate is left out until it is set below.
    input.sample_aspect = {0, 0};
    EXPECT_EQ(VideoSourceArgs(input),
              "video_size=1920x1080:pix_fmt=yuv420p:time_base=1/90000:pixel_aspect=0/1");
    input.frame_rate = {30000, 1001};
    EXPECT_EQ(VideoSourceArgs(input),
              "video_size=1920x1080:pix_fmt=yuv420p:time_base=1/90000:pixel_aspect=0/"
              "1:frame_rate=30000/1001");
}

// Sound frames of signed 16-bit samples, all of one value.
FramePtr ConstantSound(int rate, int channels, std::int16_t value, int samples) {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = rate;
    // Layout, format and sample count must be known before av_frame_get_buffer can size the
    // buffer.
    av_channel_layout_default(&frame->ch_layout, channels);
    frame->nb_samples = samples;
    frame->pts = 0;
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("no frame buffer");
    auto* data = reinterpret_cast<std::int16_t*>(frame->data[0]);
    // Signed 16-bit samples are interleaved here, so data[0] holds all channels: 1024 samples of 2
    // channels are 2048 values.
    for (int i = 0; i < samples * channels; ++i) data[i] = value;
    return frame;
}

TAudioGraphFormat FormatOf(int rate, int channels, std::uint64_t layout, AVSampleFormat fmt) {
    TAudioGraphFormat format;
    format.freq = rate;
    format.channels = channels;
    format.channel_layout = layout;
    format.fmt = fmt;
    return format;
}

TEST(AudioGraph, GivesSigned16BitAndTheForcedLayoutAndRate) {
    const TAudioGraphFormat source = FormatOf(22050, 1, AV_CH_LAYOUT_MONO, AV_SAMPLE_FMT_S16);
    const TAudioGraphFormat target = FormatOf(44100, 2, AV_CH_LAYOUT_STEREO, AV_SAMPLE_FMT_S16);
    {
        // Without a target the source's rate and channel count pass through; only the sample
        // format is fixed.
        Graph graph(BuildAudioGraph(source, "", nullptr));
        EXPECT_EQ(av_buffersink_get_format(graph.g.sink), AV_SAMPLE_FMT_S16);
        EXPECT_EQ(av_buffersink_get_sample_rate(graph.g.sink), 22050);
        EXPECT_EQ(av_buffersink_get_channels(graph.g.sink), 1);
    }
    Graph graph(BuildAudioGraph(source, "", &target));
    EXPECT_EQ(av_buffersink_get_format(graph.g.sink), AV_SAMPLE_FMT_S16);
    EXPECT_EQ(av_buffersink_get_sample_rate(graph.g.sink), 44100);
    EXPECT_EQ(av_buffersink_get_channels(graph.g.sink), 2);
}

TEST(AudioGraph, UserFiltersChangeTheSound) {
    const TAudioGraphFormat source = FormatOf(44100, 2, AV_CH_LAYOUT_STEREO, AV_SAMPLE_FMT_S16);
    Graph graph(BuildAudioGraph(source, "volume=0.5", &source));
    // The temporary frame lives until the end of this statement, long enough for Run.
    FramePtr out = graph.Run(ConstantSound(44100, 2, 10000, 1024).get());
    ASSERT_TRUE(out);
    ASSERT_GT(out->nb_samples, 0);
    // Half of 10000, give or take 2 for rounding. Index 10 is the left channel of the sixth
    // sample.
    EXPECT_NEAR(reinterpret_cast<const std::int16_t*>(out->data[0])[10], 5000, 2);
}

TEST(AudioSourceArgs, DescribesTheLayoutByName) {
    // AV_CH_LAYOUT_5POINT1 uses the side speakers, hence the name 5.1(side). The time base is one
    // sample, 1/48000 s.
    EXPECT_EQ(
        AudioSourceArgs(FormatOf(48000, 6, AV_CH_LAYOUT_5POINT1, AV_SAMPLE_FMT_FLTP)),
        "sample_rate=48000:sample_fmt=fltp:channels=6:time_base=1/48000:channel_layout=5.1(side)");
    // A layout of 0 has no name, so the argument is left out and only the channel count describes
    // the sound.
    EXPECT_EQ(AudioSourceArgs(FormatOf(8000, 1, 0, AV_SAMPLE_FMT_S16)),
              "sample_rate=8000:sample_fmt=s16:channels=1:time_base=1/8000");
}

}  // namespace
