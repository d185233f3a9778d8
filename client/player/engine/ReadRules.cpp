/*
 * Pure decisions for a demuxing loop, kept free of shared state: each function works only from its
 * arguments, so the caller supplies current queue counts, positions and time stamps on every call.
 * Times are in microseconds, except packet stamps, which are in the stream's time base, and the
 * play duration, which is in seconds.
 */
#include "client/player/engine/ReadRules.h"

#include <cstring>
#include <limits>

namespace {

bool Hungry(const TQueueGateState& q) {
    return q.selected && !q.aborted && q.nbPackets <= kMinFrames;
}

}  // namespace

bool ReadGateOpen(bool infiniteBuffer, const TQueueGateState& audio, const TQueueGateState& video,
                  bool videoIsAttachedPicture, const TQueueGateState& subtitle) {
    // Summed in 64 bits: three queues near the int limit must not wrap.
    const std::int64_t total = std::int64_t{audio.size} + video.size + subtitle.size;
    // Exactly 15 MiB still reads on. The bytes of unselected queues and of an attached picture
    // count here too, though neither can be hungry.
    if (!infiniteBuffer && total > kMaxQueueSize) {
        return false;
    }
    return Hungry(audio) || (Hungry(video) && !videoIsAttachedPicture) || Hungry(subtitle);
}

TSeekBounds ComputeSeekBounds(std::int64_t target, std::int64_t rel, std::int64_t inputDuration,
                              TSeekPosition mode) {
    TSeekBounds b{};
    b.target = target;
    // Target minus rel is the current position, so a forward move must land past it: from
    // 10,000,000 to 15,000,000 the minimum is 10,000,002. A backward move mirrors this with the
    // maximum.
    b.min = rel > 0 ? target - rel + 2 : std::numeric_limits<std::int64_t>::min();
    b.max = rel < 0 ? target - rel - 2 : inputDuration;
    if (mode == TSeekPosition::Forward) {
        b.min = target;
    } else if (mode == TSeekPosition::Backward) {
        b.max = target;
    }
    return b;
}

bool PacketInPlayRange(std::int64_t pktPts, std::int64_t pktDts, std::int64_t streamStart,
                       AVRational timeBase, std::int64_t startTime, std::int64_t endTime,
                       double durationSeconds) {
    // The end time only switches the check on; the limit itself comes from durationSeconds.
    if (endTime == AV_NOPTS_VALUE) {
        return true;
    }
    const std::int64_t ts = pktPts == AV_NOPTS_VALUE ? pktDts : pktPts;
    if (ts == AV_NOPTS_VALUE) {
        return true;  // a packet without any time stamp cannot be placed: it plays
    }
    const std::int64_t start = streamStart == AV_NOPTS_VALUE ? 0 : streamStart;
    // At time base 1/90000, a stamp of 900000 on a stream starting at 0 is 10 s; with a start time
    // of 4,000,000 that is 6 s into the range, and it plays if the duration is at least 6.
    const double playStart = startTime == AV_NOPTS_VALUE ? 0.0 : startTime / 1000000.0;
    // In floating point: the difference of two time stamps may not fit 64 bits.
    return (static_cast<double>(ts) - static_cast<double>(start)) * av_q2d(timeBase) - playStart <=
           durationSeconds;
}

TMarkerQueue EofMarkerQueue(bool videoSelected, bool audioSelected, int lastPktType) {
    if (videoSelected && audioSelected) {
        // The marker follows the last packet's stream; with no packet read yet (0) it goes to the
        // sound queue.
        return lastPktType == 2 ? TMarkerQueue::Video : TMarkerQueue::Audio;
    }
    if (videoSelected) {
        return TMarkerQueue::Video;
    }
    if (audioSelected) {
        return TMarkerQueue::Audio;
    }
    return TMarkerQueue::None;
}

bool ReadHeldWhilePaused(const char* formatName, bool mmshInput, bool inputPaused) {
    return inputPaused || (formatName && std::strcmp(formatName, "rtsp") == 0) || mmshInput;
}
