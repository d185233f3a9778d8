#pragma once
// What the open sets where the library's defaults would hold the first picture of a live stream
// back: each is only a default, and an Options line of the same name still decides.

#include "client/player/FFmpeg.h"

#include <string>

namespace openchoices {

// rtmp, rtmpe, rtmps, rtmpt, rtmpte and rtmpts addresses (letter case ignored).
bool IsRtmpAddress(const std::string& address);

// The format an address can only carry, or null when the input has to be probed: the RTMP
// protocol always delivers FLV, and probing it would wait for 2 KiB of the stream.
const AVInputFormat* ImpliedFormat(const std::string& address);

// Defaults on a format context before it is opened (the open's own dictionary overrides them):
// on RTMP the frame rate is not measured over 20 to 40 pictures (the stream's metadata gives it),
// so reading the stream information ends with the first key frame instead of seconds later.
void PrepareInput(AVFormatContext* ic, const std::string& address);

// Format options added to opts when absent; AddedOptionName tells which one was added so that
// it is removed again after the open, whether the input took it or not. On RTMP: small commands
// are sent at once rather than waiting for the acknowledgement of the one before.
// Returns the name added, or null.
const char* AddInputOption(AVDictionary** opts, const std::string& address);

// The input has no end: it reports no duration (a live RTMP stream reports 0), or it is an RTMP
// stream the server relays live, whatever duration its publisher announced.
bool IsLive(const AVFormatContext* ic);

// A live picture decoder decodes each picture as it arrives, its slices in parallel; frame
// threads would hold every picture back by one frame interval per thread, the first included.
// A file keeps the library's choice. Set before the decoder opens (its options override it).
void PrepareVideoDecoder(AVCodecContext* avctx, bool live);

}  // namespace openchoices
