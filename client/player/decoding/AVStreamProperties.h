#pragma once
// Description of one stream of the open input: its decoder's name and its metadata lines.

#include "client/player/FFmpeg.h"

#include <string>
#include <vector>

class TAVStreamProperties {
public:
    // The stream is not owned. Without a decoder for it, name and lines stay empty.
    explicit TAVStreamProperties(AVStream* AStream);

    AVStream* Stream() const { return FStream; }
    // One "key=value" line per metadata entry, in the library's order.
    const std::vector<std::string>& Metas() const { return FMetas; }
    void SetMetas(const std::vector<std::string>& lines) { FMetas = lines; }
    const std::string& CodecName() const { return FCodecName; }

private:
    AVStream* FStream;
    std::vector<std::string> FMetas;
    std::string FCodecName;
};
