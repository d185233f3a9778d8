/*
 * Picks from one user dictionary the options each codec understands, by asking the library's
 * option tables about every key. The per-stream function runs that filter once for each stream's
 * decoder and returns an array parallel to the input's streams, in which a null slot means no
 * options.
 */
#include "client/player/engine/CmdUtils.h"

#include <stdexcept>

const AVOption* FindFlaggedOption(void* obj, const char* name, const char* unit, int opt_flags,
                                  int search_flags) {
    const AVOption* option = av_opt_find(obj, name, unit, opt_flags, search_flags);
    if (option && option->flags == 0) {
        return nullptr;
    }
    return option;
}

namespace {

bool ClassHasOption(const AVClass* const* cls, const char* name, int flags) {
    // The options API takes an object whose first member is an AVClass pointer, so the address of
    // a class pointer serves as one and no codec context has to be allocated. An option must carry
    // all the given flags to match.
    return av_opt_find(const_cast<const AVClass**>(cls), name, nullptr, flags, 0) != nullptr;
}

}  // namespace

AVDictionary* FilterCodecOptions(const AVDictionary* dict, AVCodecID codec_id, bool encoder) {
    int flags = encoder ? AV_OPT_FLAG_ENCODING_PARAM : AV_OPT_FLAG_DECODING_PARAM;
    const AVCodec* codec =
        encoder ? avcodec_find_encoder(codec_id) : avcodec_find_decoder(codec_id);
    if (!codec) {
        return nullptr;
    }
    char prefix = 0;
    switch (codec->type) {
        case AVMEDIA_TYPE_VIDEO:
            flags |= AV_OPT_FLAG_VIDEO_PARAM;
            prefix = 'v';
            break;
        case AVMEDIA_TYPE_AUDIO:
            flags |= AV_OPT_FLAG_AUDIO_PARAM;
            prefix = 'a';
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            flags |= AV_OPT_FLAG_SUBTITLE_PARAM;
            prefix = 's';
            break;
        default:
            break;
    }
    const AVClass* codecClass = avcodec_get_class();
    AVDictionary* result = nullptr;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        if (ClassHasOption(&codecClass, entry->key, flags) ||
            (codec->priv_class && ClassHasOption(&codec->priv_class, entry->key, flags))) {
            // A later entry overwrites an earlier one stored under the same name, so with both
            // "threads" and "vthreads" accepted for a video codec, the one further on in dict
            // wins.
            av_dict_set(&result, entry->key, entry->value, 0);
        } else if (prefix && entry->key[0] == prefix &&
                   ClassHasOption(&codecClass, entry->key + 1, flags)) {
            av_dict_set(&result, entry->key + 1, entry->value, 0);
        }
    }
    return result;
}

AVDictionary** SetupStreamInfoOptions(const AVFormatContext* ic, const AVDictionary* codec_opts) {
    if (!ic || ic->nb_streams == 0) {
        return nullptr;
    }
    // Zeroed, with as many slots as there are streams now. Probing can add streams to the input,
    // so freeing must go by the count at this call.
    auto** options = static_cast<AVDictionary**>(av_calloc(ic->nb_streams, sizeof(AVDictionary*)));
    if (!options) {
        throw std::runtime_error("Could not alloc memory for stream options.");
    }
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        options[i] = FilterCodecOptions(codec_opts, ic->streams[i]->codecpar->codec_id, false);
    }
    return options;
}
