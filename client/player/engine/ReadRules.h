#pragma once
// The read thread's decisions, apart from the thread: when to read on, where a seek may land,
// whether a packet lies in the play range, and which queue takes the end-of-stream marker.

#include "client/player/FFmpeg.h"

#include <cstdint>

// Together the queues may hold this many bytes before a file input stops being read.
inline constexpr int kMaxQueueSize = 15 * 1024 * 1024;
// A queue holding more packets than this is not hungry.
inline constexpr int kMinFrames = 5;

struct TQueueGateState {
    bool selected = false;  // the stream is chosen and its decoder still runs
    bool aborted = false;
    int nbPackets = 0;
    int size = 0;
};

// Reading goes on when the byte limit allows it (or does not apply) and at least one queue is
// hungry. An attached picture never makes the video queue hungry.
bool ReadGateOpen(bool infiniteBuffer, const TQueueGateState& audio, const TQueueGateState& video,
                  bool videoIsAttachedPicture, const TQueueGateState& subtitle);

struct TSeekBounds {
    std::int64_t min;
    std::int64_t target;
    std::int64_t max;
};

enum class TSeekPosition { Default, Forward, Backward };

// rel: the distance moved (target minus the current position), microseconds. duration: the
// input's, microseconds (AV_NOPTS_VALUE when unknown, which makes every forward seek fail).
TSeekBounds ComputeSeekBounds(std::int64_t target, std::int64_t rel, std::int64_t inputDuration,
                              TSeekPosition mode);

// Whether a packet lies in the play range [StartTime, StartTime + duration]. pktTs: its pts, or
// its dts when that is unknown. Without an end time every packet does.
bool PacketInPlayRange(std::int64_t pktPts, std::int64_t pktDts, std::int64_t streamStart,
                       AVRational timeBase, std::int64_t startTime, std::int64_t endTime,
                       double durationSeconds);

// Whether a paused input is left unread. A source that took the pause request (an RTMP stream;
// RTSP and MMS over HTTP always) sends nothing more and would hold a read until the play
// request, and only the reading thread sends that.
bool ReadHeldWhilePaused(const char* formatName, bool mmshInput, bool inputPaused);

enum class TMarkerQueue { None, Audio, Video };
// lastPktType: 0 none, 1 sound, 2 video.
TMarkerQueue EofMarkerQueue(bool videoSelected, bool audioSelected, int lastPktType);
