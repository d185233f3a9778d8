/*
 * Builds libavfilter graphs: the fixed filters are created inside a builder that owns the graph,
 * then the user's text is spliced between two of them and the whole is configured. In the main
 * video graph the crop is joined to the sink first, the chain from the source grows through
 * optional enlarging, cutting and padding, and the text joins the two ends. The helpers that
 * answer questions about the shown size repeat that chain's rules, so they must change with it.
 */
#include "client/player/pictures/FilterGraph.h"

#include "client/player/pictures/PictureGeometry.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>
#include <utility>

int SetBinaryListOption(void* obj, const char* name, const void* list, std::size_t count,
                        int elementSize, int searchFlags) {
    // Dividing first keeps the check itself from overflowing: with 4-byte elements INT_MAX / 4 is
    // 536870911, and a longer count is refused before the narrowing and multiplication below.
    if (elementSize <= 0 || count > static_cast<std::size_t>(INT_MAX / elementSize))
        return AVERROR(EINVAL);
    return av_opt_set_bin(obj, name, static_cast<const std::uint8_t*>(list),
                          static_cast<int>(count) * elementSize, searchFlags);
}

namespace {

struct InOutDeleter {
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};
using InOutList = std::unique_ptr<AVFilterInOut, InOutDeleter>;

// Describes pad 0 of the filter as an open end for the graph parser. The name is a copy from the
// library's allocator because the library frees it with the entry; the list is already owned if
// that copy fails.
InOutList NamedPad(const char* name, AVFilterContext* filter) {
    InOutList list(avfilter_inout_alloc());
    if (!list) throw std::bad_alloc();
    list->name = av_strdup(name);
    list->filter_ctx = filter;
    list->pad_idx = 0;
    list->next = nullptr;
    if (!list->name) throw std::bad_alloc();
    return list;
}

// Space and the range from tab to carriage return count as blank, whatever the locale. Empty text
// is blank too.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Moves the filters from position before on to the front, keeping their order.
void MoveAddedFiltersToFront(AVFilterGraph* graph, unsigned before) {
    // Swapping upwards keeps the added filters in order even when they outnumber the earlier ones.
    // With before = 2, S K a b c becomes a K S b c, then a b S K c, then a b c K S; the earlier
    // ones may change order, as here.
    const unsigned added = graph->nb_filters - before;
    for (unsigned i = 0; i < added; ++i) std::swap(graph->filters[i], graph->filters[i + before]);
}

// With mask 0 the library's default layout for the channel count is described, so 2 channels give
// "stereo". A description that fails becomes an empty string.
std::string ChannelLayoutText(std::uint64_t mask, int channels) {
    AVChannelLayout layout{};
    if (mask != 0)
        av_channel_layout_from_mask(&layout, mask);
    else
        av_channel_layout_default(&layout, channels);
    char text[128] = {};
    const int length = av_channel_layout_describe(&layout, text, sizeof text);
    av_channel_layout_uninit(&layout);
    return length < 0 ? std::string() : std::string(text);
}

std::string Format(const char* pattern, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Owns a graph under construction; Release hands it over.
class GraphBuilder {
public:
    GraphBuilder() {
        result_.graph = avfilter_graph_alloc();
        if (!result_.graph) throw std::bad_alloc();
        // No pool of filter threads: starting one costs more than the player's graphs, a format
        // conversion and a crop, ever gain from it, and the first picture would wait for it.
        result_.graph->nb_threads = 1;
    }
    // An exception in a build function ends here and takes the graph with all its filters; after
    // Release there is nothing left to free.
    ~GraphBuilder() { result_.Free(); }
    GraphBuilder(const GraphBuilder&) = delete;
    GraphBuilder& operator=(const GraphBuilder&) = delete;

    AVFilterGraph* graph() const { return result_.graph; }
    TFilterGraph& result() { return result_; }
    // A filter of the type, or null when it cannot be created.
    AVFilterContext* Create(const char* type, const char* name, const std::string& args) const {
        AVFilterContext* filter = nullptr;
        const AVFilter* kind = avfilter_get_by_name(type);
        if (!kind ||
            avfilter_graph_create_filter(&filter, kind, name, args.empty() ? nullptr : args.c_str(),
                                         nullptr, result_.graph) < 0)
            return nullptr;
        return filter;
    }
    // Leaves null pointers behind, so the caller becomes the one owner and has to call Free.
    TFilterGraph Release() { return std::exchange(result_, TFilterGraph{}); }

private:
    TFilterGraph result_;
};

AVFilterContext* Require(AVFilterContext* filter, const char* message) {
    if (!filter) throw std::runtime_error(message);
    return filter;
}

void Link(AVFilterContext* from, AVFilterContext* to, const char* message) {
    if (avfilter_link(from, 0, to, 0) < 0) throw std::runtime_error(message);
}

}  // namespace

int TinyPictureFactor(int width, int height) {
    const int shorter = std::min(width, height);
    if (shorter <= 0 || shorter >= kTinyPictureSide) return 1;
    // Division rounding up: a shorter side of 5 gives 20 / 5 = 4 and becomes 20, while 7 gives 22
    // / 7 = 3 and becomes 21. The return above keeps zero from the division.
    return (16 + shorter - 1) / shorter;
}

void TFilterGraph::Free() {
    // The filters go with the graph, whose pointer the library sets to null; source and sink would
    // dangle, so they are cleared as well.
    avfilter_graph_free(&graph);
    source = nullptr;
    sink = nullptr;
}

int ConfigureFilterGraph(AVFilterGraph* graph, const std::string& text, AVFilterContext* source,
                         AVFilterContext* sink) {
    const unsigned before = graph->nb_filters;
    if (!IsBlank(text)) {
        // The labels are seen from the text: its "in" is the open output of source, its "out" the
        // open input of sink. Hence the crossed names.
        InOutList outputs = NamedPad("in", source);
        InOutList inputs = NamedPad("out", sink);
        AVFilterInOut* in = inputs.release();
        AVFilterInOut* out = outputs.release();
        // The parser takes over both lists and may leave unlinked entries in them, so ownership is
        // given up beforehand and the rest is freed before a failure is thrown.
        const int parsed = avfilter_graph_parse_ptr(graph, text.c_str(), &in, &out, nullptr);
        avfilter_inout_free(&in);
        avfilter_inout_free(&out);
        if (parsed < 0) throw std::runtime_error("Parse Graph Failed with Filter " + text);
    } else if (avfilter_link(source, 0, sink, 0) < 0) {
        throw std::runtime_error("line filter failed");
    }
    // Done before configuring, which may add conversion filters of its own; those would otherwise
    // be counted as the text's.
    MoveAddedFiltersToFront(graph, before);
    const int configured = avfilter_graph_config(graph, nullptr);
    if (configured < 0) throw std::runtime_error("config graph failed");
    return configured;
}

std::string VideoSourceArgs(const TVideoGraphInput& input) {
    const char* format = av_get_pix_fmt_name(input.format);
    std::string args =
        Format("video_size=%dx%d:pix_fmt=%s:time_base=%d/%d:pixel_aspect=%d/%d", input.width,
               input.height, format ? format : "none", input.time_base.num, input.time_base.den,
               input.sample_aspect.num, std::max(input.sample_aspect.den, 1));
    if (input.frame_rate.num != 0 && input.frame_rate.den != 0)
        args += Format(":frame_rate=%d/%d", input.frame_rate.num, input.frame_rate.den);
    return args;
}

TFilterGraph BuildVideoGraph(const TVideoGraphInput& input, const std::string& filters,
                             bool rgbMode) {
    const AVPixelFormat formats[] = {rgbMode ? AV_PIX_FMT_BGRA : AV_PIX_FMT_YUV420P,
                                     AV_PIX_FMT_NONE};
    return BuildVideoGraphTo(input, filters, formats);
}

TFilterGraph BuildVideoGraphTo(const TVideoGraphInput& input, const std::string& filters,
                               const AVPixelFormat* formats) {
    GraphBuilder builder;
    av_opt_set(builder.graph(), "scale_sws_opts", "", 0);

    AVFilterContext* source = Require(
        builder.Create("buffer", "player_source", VideoSourceArgs(input)), "Can not create filter");
    AVFilterContext* sink = Require(builder.Create("buffersink", "player_sink", {}),
                                    "Can not create buffersink filter");
    if (SetIntListOption(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0)
        throw std::runtime_error("Can not create pix format filter");
    // The user's filters may change the size, so this crop works from whatever reaches it:
    // 1930x1090 becomes 1920x1088. With no position given, it cuts around the centre.
    AVFilterContext* crop =
        Require(builder.Create("crop", "player_crop", "floor(in_w/16)*16:floor(in_h/16)*16"),
                "Can not create crop filter");
    Link(crop, sink, "Can not link filter crop");

    // A picture only a few pixels wide or high would be a dot in a corner of the black rounding:
    // it is enlarged first by a whole factor, each pixel a block, so that it fills the picture.
    AVFilterContext* last = source;
    int decodedWidth = input.width;
    int decodedHeight = input.height;
    const int factor = TinyPictureFactor(input.width, input.height);
    if (factor > 1) {
        decodedWidth *= factor;
        decodedHeight *= factor;
        AVFilterContext* enlarge =
            Require(builder.Create("scale", "player_enlarge",
                                   Format("w=%d:h=%d:flags=neighbor", decodedWidth, decodedHeight)),
                    "Can not create filter");
        Link(last, enlarge, "Can not create filter");
        last = enlarge;
    }
    // Bring the decoded size to RoundTo16 before anyone else sees the picture: cropping where it
    // rounds down, then padding where it rounds up, so the extra rows and columns are black rather
    // than memory the decoder never wrote. Cropping first: the padding then only ever grows a
    // size to a multiple of 16, which every chroma subsampling takes (an odd padded size is not).
    const int width = RoundTo16(decodedWidth);
    const int height = RoundTo16(decodedHeight);
    if (width < decodedWidth || height < decodedHeight) {
        // Each side is cut only if it rounds down. If 1000x1080 is to become 992x1088, this gives
        // 992x1080 and the pad below adds the 8 missing rows.
        AVFilterContext* cut =
            Require(builder.Create("crop", "player_round",
                                   Format("w=%d:h=%d:x=0:y=0", std::min(width, decodedWidth),
                                          std::min(height, decodedHeight))),
                    "Can not create crop filter");
        Link(last, cut, "Can not create crop filter");
        last = cut;
    }
    // The picture stays at the top left, which is why ShownPictureSize can describe it by a width
    // and a height alone.
    if (width > decodedWidth || height > decodedHeight) {
        AVFilterContext* pad =
            Require(builder.Create("pad", "player_pad",
                                   Format("width=%d:height=%d:x=0:y=0:color=black", width, height)),
                    "Can not create filter");
        Link(last, pad, "Can not create filter");
        last = pad;
    }
    // Joins the loose end of the chain to the crop, which already leads to the sink, with the
    // user's text in between.
    ConfigureFilterGraph(builder.graph(), filters, last, crop);
    builder.result().source = source;
    builder.result().sink = sink;
    return builder.Release();
}

void ShownPictureSize(const TVideoGraphInput& input, const std::string& filters, int& width,
                      int& height) {
    // With filter text the output size passed in stays untouched. Without it, 1920x1080 pictures
    // in a 1920x1088 output give 1920x1080, while a cropped side keeps its smaller output size.
    if (filters.find_first_not_of(" \t\r\n") != std::string::npos) return;
    const int factor = TinyPictureFactor(input.width, input.height);
    width = std::min(width, input.width * factor);
    height = std::min(height, input.height * factor);
}

// A tiny picture is refused because BuildDecodedVideoGraph has no enlarging step.
bool ConverterMayRound(const TVideoGraphInput& input, const std::string& filters) {
    return filters.find_first_not_of(" \t\r\n") == std::string::npos &&
           TinyPictureFactor(input.width, input.height) == 1 && input.width % 2 == 0 &&
           input.height % 2 == 0;
}

TFilterGraph BuildDecodedVideoGraph(const TVideoGraphInput& input) {
    GraphBuilder builder;
    AVFilterContext* source = Require(
        builder.Create("buffer", "player_source", VideoSourceArgs(input)), "Can not create filter");
    AVFilterContext* sink = Require(builder.Create("buffersink", "player_sink", {}),
                                    "Can not create buffersink filter");
    // The sink accepts just what the source delivers, so no format conversion is put between them.
    const AVPixelFormat formats[] = {input.format, AV_PIX_FMT_NONE};
    if (SetIntListOption(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0)
        throw std::runtime_error("Can not create pix format filter");
    ConfigureFilterGraph(builder.graph(), "", source, sink);
    builder.result().source = source;
    builder.result().sink = sink;
    return builder.Release();
}

std::string AudioSourceArgs(const TAudioGraphFormat& source) {
    const char* format = av_get_sample_fmt_name(source.fmt);
    // The time base is 1 / freq, so time stamps count samples: at 48000 Hz a second is 48000
    // ticks.
    std::string args =
        Format("sample_rate=%d:sample_fmt=%s:channels=%d:time_base=%d/%d", source.freq,
               format ? format : "none", source.channels, 1, source.freq);
    if (source.channel_layout != 0)
        args += ":channel_layout=" + ChannelLayoutText(source.channel_layout, source.channels);
    return args;
}

TFilterGraph BuildAudioGraph(const TAudioGraphFormat& source, const std::string& filters,
                             const TAudioGraphFormat* forced) {
    GraphBuilder builder;
    av_opt_set(builder.graph(), "aresample_swr_opts", "", 0);

    constexpr const char* failure = "Can not create filter";
    AVFilterContext* in =
        Require(builder.Create("abuffer", "player_audio_source", AudioSourceArgs(source)), failure);
    AVFilterContext* out = Require(builder.Create("abuffersink", "player_audio_sink", {}), failure);
    const AVSampleFormat formats[] = {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_NONE};
    if (SetIntListOption(out, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN) <
            0 ||
        av_opt_set_int(out, "all_channel_counts", 1, AV_OPT_SEARCH_CHILDREN) < 0)
        throw std::runtime_error(failure);
    // Accepting any channel count is switched off again so that the one listed layout decides; a
    // zero mask stands for the default layout of the count. The format in forced is not read: the
    // sink keeps taking signed 16-bit samples.
    if (forced) {
        const int rates[] = {forced->freq, -1};
        if (av_opt_set_int(out, "all_channel_counts", 0, AV_OPT_SEARCH_CHILDREN) < 0 ||
            av_opt_set(out, "ch_layouts",
                       ChannelLayoutText(forced->channel_layout, forced->channels).c_str(),
                       AV_OPT_SEARCH_CHILDREN) < 0 ||
            SetIntListOption(out, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN) < 0)
            throw std::runtime_error(failure);
    }
    ConfigureFilterGraph(builder.graph(), filters, in, out);
    builder.result().source = in;
    builder.result().sink = out;
    return builder.Release();
}
