#pragma once
// The archive screen's plain rules: which file of the list plays next and where a highlight's
// markers lie under the position bar.

#include <optional>

// After the file at `counter` finished: the index of the next file, or none when playing stops.
// The last element of the list is never played (answers end their names with "|", leaving an
// empty last element), so a list of n elements plays elements 0 .. n-2, and always element 0.
std::optional<int> NextPlaylistIndex(int counter, int count);

// Bar units to pixels: the bar's width over its maximum, 0 while the maximum is not positive.
double MarkerScale(double barWidth, double barMaximum);

// Top-left corners of a highlight's markers in the position bar's coordinates.
struct MarkerGeometry {
    double arrowX = 0;  // the 16 x 16 arrow (begin and end markers)
    double arrowY = 16;
    double barX = 0;  // the 4 x 16 light grey bar of an end marker
    double barY = 0;
};
MarkerGeometry MarkerAt(double position, double scale);
