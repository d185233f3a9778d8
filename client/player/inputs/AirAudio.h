#pragma once
// The "air" input format: ALAC frames the program puts into a packet queue, played as they come.
// The address is the handle of an audio source record (TSourceKind::Audio).

#include "client/player/decoding/AVPacketQue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct TAVAirSource {
    // Twelve unsigned decimal numbers separated by blanks: payload type, frame length,
    // compatible version, bit depth, rice history mult, rice initial history, rice limit,
    // channels, max run, max frame bytes, average bit rate, sample rate.
    std::string Parameters;
    // Started by the program; the format waits on it for each packet.
    std::shared_ptr<TAVPacketQueue> Queue;
};

struct TAlacParameters {
    std::uint32_t payloadType, frameLength, compatibleVersion, bitDepth, riceHistoryMult,
        riceInitialHistory, riceLimit, channels, maxRun, maxFrameBytes, averageBitRate, sampleRate;
};

// The twelve numbers of the text; none when there are fewer, more, or any is not a number.
std::optional<TAlacParameters> ParseAlacParameters(const std::string& text);

// The decoder's 36-byte configuration ("magic cookie"), big-endian.
constexpr int kAlacExtradataSize = 36;
std::array<std::uint8_t, kAlacExtradataSize> AlacExtradata(const TAlacParameters& p);

void RegisterAirFormat();
