/*
 * Converts between clock seconds and stream microseconds without keeping state; SeekRequestFor
 * takes its offset from PlayStart, while PlayPosition is handed the start by its caller.
 */
#include "client/player/engine/SeekRules.h"

#include "client/player/FFmpeg.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace seekrules {

std::int64_t PlayStart(std::int64_t startTime, std::int64_t inputStart) {
    if (startTime != AV_NOPTS_VALUE) {
        return startTime;
    }
    return inputStart != AV_NOPTS_VALUE ? inputStart : 0;
}

double PlayPosition(double masterClock, std::int64_t playStart, double duration) {
    const double limit = duration < 0 ? std::numeric_limits<double>::max() : duration;
    // Without this, std::min would return the limit for a NaN clock, and an unknown clock would
    // show as the end.
    const double clock = std::isnan(masterClock) ? 0.0 : masterClock;
    const double p = std::min(limit, clock - static_cast<double>(playStart) / 1000000.0);
    return p > 0 ? p : 0.0;
}

TSeekRequest SeekRequestFor(double x, double cur, std::int64_t startTime, std::int64_t inputStart) {
    if (inputStart != AV_NOPTS_VALUE && static_cast<double>(inputStart) / 1000000.0 > cur) {
        cur = static_cast<double>(inputStart) / 1000000.0;
    }
    const double offset = static_cast<double>(PlayStart(startTime, inputStart)) / 1000000.0;
    // With x = 30, cur = 10 and a start time of 5 s, target is 35000000 and rel 20000000: the
    // offset cancels out of rel.
    return TSeekRequest{static_cast<std::int64_t>((x + offset) * 1000000.0),
                        static_cast<std::int64_t>(((x + offset) - (cur + offset)) * 1000000.0)};
}

}  // namespace seekrules
