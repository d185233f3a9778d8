#pragma once
// The pure rules of the position controls: the position read from the master clock and the seek
// request a new position makes. Times in microseconds are 64-bit; AV_NOPTS_VALUE means unknown.

#include <cstdint>

namespace seekrules {

// The play range's start in microseconds: the set start time, else the input's start when known,
// else 0.
std::int64_t PlayStart(std::int64_t startTime, std::int64_t inputStart);

// Seconds since the play start, capped by the duration (never capped when it is negative: a live
// input), and 0 when not positive. An unknown clock (NaN) counts as 0.
double PlayPosition(double masterClock, std::int64_t playStart, double duration);

struct TSeekRequest {
    std::int64_t target;  // microseconds
    std::int64_t rel;     // target minus the current position, microseconds
};
// The request for position x (seconds) from the current position cur (seconds).
TSeekRequest SeekRequestFor(double x, double cur, std::int64_t startTime, std::int64_t inputStart);

}  // namespace seekrules
