#include "client/core/TileRows.h"

#include <algorithm>
#include <cmath>

int TileRowsPerPage(double viewHeight, double tileHeight) {
    if (!(tileHeight > 0) || !(viewHeight > 0)) return 0;
    // A view that is not a whole number of slots high shows a part of one more row; any offset
    // can cut a row at the top as well.
    // A third of the height, kept as a float, is not exact: 3.0000001 slots are three.
    return static_cast<int>(std::ceil(viewHeight / tileHeight - 1e-4)) + 1;
}

TileRowRange BoundTileRows(double scrollOffset, double viewHeight, double tileHeight,
                           int rowCount) {
    const int page = TileRowsPerPage(viewHeight, tileHeight);
    if (page == 0 || rowCount <= 0) return {};
    const int count = std::min(3 * page, rowCount);
    const int top = static_cast<int>(std::floor(std::max(0.0, scrollOffset) / tileHeight));
    const int first = std::clamp(top - page, 0, rowCount - count);
    return {first, count};
}
