/*
 * Copies a stream's decoder name and metadata into strings at construction.
 */
#include "client/player/decoding/AVStreamProperties.h"

TAVStreamProperties::TAVStreamProperties(AVStream* AStream) : FStream(AStream) {
    if (!FStream || !FStream->codecpar) {
        return;
    }
    const AVCodec* decoder = avcodec_find_decoder(FStream->codecpar->codec_id);
    if (!decoder) {
        return;
    }
    FCodecName = decoder->name;
    const AVDictionaryEntry* entry = nullptr;
    // Passing the previous entry back continues the walk after it; null starts it and ends it.
    while ((entry = av_dict_get(FStream->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        FMetas.push_back(std::string(entry->key) + "=" + entry->value);
    }
}
