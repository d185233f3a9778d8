#include "client/player/engine/OpenChoices.h"

extern "C" {
#include <libavutil/avstring.h>
}

namespace openchoices {

namespace {

constexpr const char* kNoDelayOption = "tcp_nodelay";

}  // namespace

bool IsRtmpAddress(const std::string& address) {
    const auto colon = address.find("://");
    if (colon == std::string::npos) return false;
    const std::string scheme = address.substr(0, colon);
    for (const char* name : {"rtmp", "rtmpe", "rtmps", "rtmpt", "rtmpte", "rtmpts"}) {
        if (!av_strcasecmp(scheme.c_str(), name)) return true;
    }
    return false;
}

const AVInputFormat* ImpliedFormat(const std::string& address) {
    return IsRtmpAddress(address) ? av_find_input_format("flv") : nullptr;
}

void PrepareInput(AVFormatContext* ic, const std::string& address) {
    if (ic && IsRtmpAddress(address)) ic->fps_probe_size = 0;
}

const char* AddInputOption(AVDictionary** opts, const std::string& address) {
    if (!IsRtmpAddress(address) || av_dict_get(*opts, kNoDelayOption, nullptr, AV_DICT_MATCH_CASE))
        return nullptr;
    av_dict_set(opts, kNoDelayOption, "1", AV_DICT_DONT_OVERWRITE);
    return kNoDelayOption;
}

bool IsLive(const AVFormatContext* ic) {
    if (!ic) return false;
    if (ic->duration == AV_NOPTS_VALUE || ic->duration <= 0) return true;
    // A streaming server relaying a live stream writes the stream's metadata itself (naming
    // itself in a "Server" entry) with whatever duration the publisher announced; a recorded file
    // it plays keeps the file's own metadata.
    return ic->url && IsRtmpAddress(ic->url) && av_dict_get(ic->metadata, "Server", nullptr, 0);
}

void PrepareVideoDecoder(AVCodecContext* avctx, bool live) {
    if (avctx && live) avctx->thread_type = FF_THREAD_SLICE;
}

}  // namespace openchoices
