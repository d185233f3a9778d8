#pragma once
// Option dictionaries of the media library: which options apply to which codec.

#include "client/player/FFmpeg.h"

// av_opt_find with the same arguments, except that an option without any flags counts as not
// found.
const AVOption* FindFlaggedOption(void* obj, const char* name, const char* unit, int opt_flags,
                                  int search_flags);

// The entries of dict that apply to the codec: options of the codec class or of the codec's own
// class with the decoding (or encoding) flag and the flag of the codec's media type, and keys
// made of the media type's letter (v, a, s) and a codec-class option name, stored under that
// name. Keys are taken as they stand (no stream specifiers). Null when no codec is found or no
// entry applies; the caller frees the result with av_dict_free.
AVDictionary* FilterCodecOptions(const AVDictionary* dict, AVCodecID codec_id, bool encoder);

// One dictionary per stream of the input, from FilterCodecOptions with the decoder of the
// stream; null when the input has no streams. The caller frees each dictionary and the array
// (av_freep). Throws std::runtime_error "Could not alloc memory for stream options.".
AVDictionary** SetupStreamInfoOptions(const AVFormatContext* ic, const AVDictionary* codec_opts);
