#pragma once
// Which rows of the tile list hold a tile widget: the rows in view and a page of rows above and
// below, so that scrolling by a page shows tiles that are already made. Free of widgets so that it
// tests on its own.

// Rows first up to first + count - 1.
struct TileRowRange {
    int first = 0;
    int count = 0;
    int Last() const { return first + count - 1; }
    bool Contains(int row) const { return row >= first && row < first + count; }
    bool operator==(const TileRowRange&) const = default;
};

// Rows the view can show at once, a row cut at either edge included. A slot height of zero or
// less (a view not laid out yet) gives none.
int TileRowsPerPage(double viewHeight, double tileHeight);

// The rows that get widgets for a scroll offset: the rows in view plus one page above and one
// below. At the ends of the list the range slides inward rather than shrinking, so the number of
// widgets stays the same for a given view whatever the offset; it is never more than the rows.
TileRowRange BoundTileRows(double scrollOffset, double viewHeight, double tileHeight, int rowCount);
