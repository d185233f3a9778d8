/*
 * Stateless arithmetic for list order and marker pixels: of three elements, counter 0 gives 1 and
 * counter 1 gives none, as 2 + 1 >= 3.
 */
#include "client/video/VODRules.h"

std::optional<int> NextPlaylistIndex(int counter, int count) {
    const int next = counter + 1;
    if (next + 1 >= count) return std::nullopt;
    return next;
}

double MarkerScale(double barWidth, double barMaximum) {
    return barMaximum > 0 ? barWidth / barMaximum : 0;
}

MarkerGeometry MarkerAt(double position, double scale) {
    MarkerGeometry g;
    g.arrowX = position * scale - 8;
    g.barX = position * scale + 8;
    return g;
}
