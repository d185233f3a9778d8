/*
 * Presents a queue of ALAC frames to FFmpeg as an input format. ReadHeader finds the source record
 * by its handle, parses the parameter text, describes the single audio stream and builds the
 * decoder's configuration from the same numbers. Once all of that has worked, it hands its state
 * to the format context. ReadPacket then takes packets from the queue, which the state keeps alive
 * through the source record, and stamps them with the current time.
 */
#include "client/player/inputs/AirAudio.h"

#include "client/player/inputs/OwnInputs.h"

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/time.h>
}

#include <cstring>
#include <sstream>

namespace {

constexpr std::uint32_t kAlacPayloadType = 96;
constexpr int kQueuePoll = 5000;  // microseconds between looks into an empty queue

struct TAirState {
    std::shared_ptr<TAVAirSource> source;
};

// 24-bit sound is carried in 32-bit samples; the true depth goes into bits_per_raw_sample. A depth
// not listed here makes ReadHeader fail.
AVSampleFormat SampleFormatFor(std::uint32_t bitDepth) {
    switch (bitDepth) {
        case 8:
            return AV_SAMPLE_FMT_U8;
        case 16:
            return AV_SAMPLE_FMT_S16;
        case 24:
        case 32:
            return AV_SAMPLE_FMT_S32;
        default:
            return AV_SAMPLE_FMT_NONE;
    }
}

int ReadHeader(AVFormatContext* s) {
    auto state = std::make_unique<TAirState>();
    state->source =
        TSourceRegistry::Instance().Get<TAVAirSource>(TSourceKind::Audio, FormatSourceHandle(s));
    if (!state->source || !state->source->Queue) {
        return AVERROR(EIO);
    }
    const auto p = ParseAlacParameters(state->source->Parameters);
    if (!p || p->payloadType != kAlacPayloadType) {
        return -1;
    }
    const AVSampleFormat sampleFormat = SampleFormatFor(p->bitDepth);
    // The parsed numbers are unsigned 32-bit while FFmpeg's fields are int, so larger values are
    // refused before the casts below.
    if (sampleFormat == AV_SAMPLE_FMT_NONE || p->channels == 0 || p->channels > 8 ||
        p->sampleRate == 0 || p->sampleRate > INT32_MAX || p->frameLength == 0 ||
        p->frameLength > INT32_MAX) {
        return -1;
    }
    AVStream* st = NewWallClockStream(s);
    if (!st) {
        return AVERROR(ENOMEM);
    }
    AVCodecParameters* par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = AV_CODEC_ID_ALAC;
    par->sample_rate = static_cast<int>(p->sampleRate);
    av_channel_layout_default(&par->ch_layout, static_cast<int>(p->channels));
    par->format = sampleFormat;
    par->frame_size = static_cast<int>(p->frameLength);
    par->bits_per_raw_sample = static_cast<int>(p->bitDepth);
    // FFmpeg's decoders may read a little past the end of extradata, so zeroed padding follows the
    // 36 bytes; extradata_size leaves it out. The stream's parameters own the buffer.
    par->extradata =
        static_cast<std::uint8_t*>(av_mallocz(kAlacExtradataSize + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata) {
        return AVERROR(ENOMEM);
    }
    const auto cookie = AlacExtradata(*p);
    std::memcpy(par->extradata, cookie.data(), cookie.size());
    par->extradata_size = kAlacExtradataSize;
    // From here the context holds the state; on each failure above, the unique_ptr deletes it
    // instead.
    FormatState<TAirState>(s) = state.release();
    return 0;
}

int ReadPacket(AVFormatContext* s, AVPacket* pkt) {
    TAVPacketQueue& queue = *FormatState<TAirState>(s)->source->Queue;
    AVPacket queued = BlankPacket();
    // Waits for the next packet; polled so that a closing player is never held by a silent queue.
    for (;;) {
        if (queue.Get(&queued, 0) >= 0) {
            if (!queue.IsMarker(queued)) {
                break;
            }
            continue;  // the queue's flush marker carries no sound
        }
        // Looked at when Get has yielded nothing, so about every 5 ms while the queue stays empty.
        if (queue.AbortRequest() || Interrupted(s->interrupt_callback)) {
            return -1;
        }
        av_usleep(kQueuePoll);
    }
    // Passes the data on without copying it and leaves queued blank, with nothing to release.
    av_packet_move_ref(pkt, &queued);
    // The time of leaving the queue, in microseconds, replaces any stamp the packet was queued
    // with.
    pkt->pts = pkt->dts = av_gettime();
    pkt->stream_index = 0;
    return pkt->size;
}

const AVInputFormat airFormat = MakeOwnFormat<TAirState>("air", &ReadHeader, &ReadPacket);

}  // namespace

std::optional<TAlacParameters> ParseAlacParameters(const std::string& text) {
    std::uint32_t values[12];
    std::size_t at = 0;
    int count = 0;
    while (true) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        if (at == text.size()) break;
        // Refuses a thirteenth number before it could be written past the array.
        if (count == 12) return std::nullopt;
        std::uint64_t value = 0;
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
            // Checking after each digit keeps the 64-bit value far from overflow: it is at most
            // 4294967295 × 10 + 9 here.
            if (value > UINT32_MAX) return std::nullopt;
            ++at;
        }
        // A number needs at least one digit and must end at a blank or the end of the text, so
        // "-1" and "12a" are refused.
        if (at == first || (at < text.size() && text[at] != ' ' && text[at] != '\t'))
            return std::nullopt;
        values[count++] = static_cast<std::uint32_t>(value);
    }
    if (count != 12) return std::nullopt;
    return TAlacParameters{values[0], values[1], values[2], values[3], values[4],  values[5],
                           values[6], values[7], values[8], values[9], values[10], values[11]};
}

// Fills the block by byte offset, beginning with its own total size. compatibleVersion and maxRun
// are not copied: their places hold 0.
std::array<std::uint8_t, kAlacExtradataSize> AlacExtradata(const TAlacParameters& p) {
    std::array<std::uint8_t, kAlacExtradataSize> d{};
    std::uint8_t* w = d.data();
    AV_WB32(w + 0, kAlacExtradataSize);
    AV_WB32(w + 4, MKBETAG('a', 'l', 'a', 'c'));
    AV_WB32(w + 8, 0);  // version
    AV_WB32(w + 12, p.frameLength);
    w[16] = 0;  // compatible version
    w[17] = static_cast<std::uint8_t>(p.bitDepth);
    w[18] = static_cast<std::uint8_t>(p.riceHistoryMult);
    w[19] = static_cast<std::uint8_t>(p.riceInitialHistory);
    w[20] = static_cast<std::uint8_t>(p.riceLimit);
    w[21] = static_cast<std::uint8_t>(p.channels);
    AV_WB16(w + 22, 0);  // max run
    AV_WB32(w + 24, p.maxFrameBytes);
    AV_WB32(w + 28, p.averageBitRate);
    AV_WB32(w + 32, p.sampleRate);
    return d;
}

void RegisterAirFormat() {
    RegisterOwnFormat(&airFormat);
}
