#pragma once
// Building the player's filter graphs: the video graph (decoded pictures to sizes that are
// multiples of 16 in the output pixel format) and the sound graph (decoded sound to signed
// 16-bit samples), each with the user's filter text between its source and its sink.
// Failures throw std::runtime_error with the messages the player reports.

#include <cstddef>
#include <cstdint>
#include <string>

#include "client/player/FFmpeg.h"

// Sets the binary option name of obj to count elements of elementSize bytes. Returns the
// library's result, or AVERROR(EINVAL) when the list would be longer than 2147483647 bytes.
int SetBinaryListOption(void* obj, const char* name, const void* list, std::size_t count,
                        int elementSize, int searchFlags);

// The same for a list ended by terminator (which is not passed on).
template <class T>
int SetIntListOption(void* obj, const char* name, const T* list, T terminator, int searchFlags) {
    std::size_t count = 0;
    while (list[count] != terminator) ++count;
    return SetBinaryListOption(obj, name, list, count, static_cast<int>(sizeof(T)), searchFlags);
}

// Puts the filters of text between pad 0 of source and pad 0 of sink (a direct link when the
// text is blank), moves the filters this added to the front of the graph's list, keeping their
// order, and configures the graph. Returns the configure result (not negative).
int ConfigureFilterGraph(AVFilterGraph* graph, const std::string& text, AVFilterContext* source,
                         AVFilterContext* sink);

// A graph with its source and sink; Free releases all three.
struct TFilterGraph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    void Free();
};

// What the video graph's source is told about the decoded pictures.
struct TVideoGraphInput {
    int width = 0;
    int height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    AVRational time_base{0, 1};
    AVRational sample_aspect{0, 1};
    AVRational frame_rate{0, 0};  // the guess for the stream; 0 in either part when unknown
};

// The "buffer" source's argument text: the decoded size, the format's name, the time base, the
// pixel aspect (denominator at least 1) and, when known, the frame rate.
std::string VideoSourceArgs(const TVideoGraphInput& input);

// Pictures whose shorter side is below this are enlarged before the rounding to 16.
constexpr int kTinyPictureSide = 8;
// The whole factor that brings the shorter side of such a picture to at least 16; 1 otherwise.
int TinyPictureFactor(int width, int height);

// Source, an enlargement of tiny pictures, cropping (right and bottom) and black padding (right
// and bottom) to RoundTo16 of the decoded size, the user's filters, a crop to multiples of 16 and
// the sink, which takes BGRA when rgbMode is set and planar YUV 4:2:0 otherwise. The padding means
// no row or column the decoder did not write is ever read.
TFilterGraph BuildVideoGraph(const TVideoGraphInput& input, const std::string& filters,
                             bool rgbMode);
// The same with the sink taking the formats of the list (ended by AV_PIX_FMT_NONE).
TFilterGraph BuildVideoGraphTo(const TVideoGraphInput& input, const std::string& filters,
                               const AVPixelFormat* formats);

// The part of the graph's output pictures (width x height, in and out) that is the picture, not
// the padding the rounding to 16 adds at the right and bottom: without filters of the user's,
// the enlarged decoded size where it is smaller; with them, the whole output (nobody knows what
// they made of the padding).
void ShownPictureSize(const TVideoGraphInput& input, const std::string& filters, int& width,
                      int& height);

// Whether the pictures may leave the graph as decoded for a converter that brings them to
// RoundTo16 of each side itself (the same cropping, and the black padding its own): no filters
// of the user's, no enlargement, and even sides, so that no chroma sample is shared with a
// padded row or column.
bool ConverterMayRound(const TVideoGraphInput& input, const std::string& filters);
// Source and sink only, the sink taking the decoded format: for ConverterMayRound.
TFilterGraph BuildDecodedVideoGraph(const TVideoGraphInput& input);

// A sound format as the sound graph sees it.
struct TAudioGraphFormat {
    int freq = 0;
    int channels = 0;
    std::uint64_t channel_layout = 0;  // channel mask, 0 when unknown
    AVSampleFormat fmt = AV_SAMPLE_FMT_NONE;
};

// The "abuffer" source's argument text, with the layout's description when it is known.
std::string AudioSourceArgs(const TAudioGraphFormat& source);

// Source, the user's filters and a sink taking signed 16-bit samples; with forced set, the sink
// also takes only its channel layout and rate, otherwise any channel count and rate.
TFilterGraph BuildAudioGraph(const TAudioGraphFormat& source, const std::string& filters,
                             const TAudioGraphFormat* forced);
