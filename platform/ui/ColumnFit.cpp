/*
 * Sets each shown column of a table view to the width its header and visible cells need, never
 * below its stated width. FitColumns gets the span of rows once from RowsInView and has
 * NeededWidth measure every shown column over it.
 */
#include "platform/ui/ColumnFit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace platform::ui {

namespace {

// The rows in view, or as many as the grid's height shows when it has not been laid out yet.
std::pair<int, int> RowsInView(const QTableView& view) {
    const int rows = view.model() ? view.model()->rowCount() : 0;
    // An end before the start makes the loop in NeededWidth run zero times, so only the header
    // counts.
    if (rows == 0) return {0, -1};
    const int first = std::max(0, view.rowAt(0));
    const int rowHeight = std::max(1, view.verticalHeader()->defaultSectionSize());
    const int last = std::min(rows - 1, first + view.viewport()->height() / rowHeight + 1);
    return {first, last};
}

int NeededWidth(const QTableView& view, int column, std::pair<int, int> rows) {
    int needed =
        view.horizontalHeader()->isHidden() ? 0 : view.horizontalHeader()->sectionSizeHint(column);
    const int gridLine = view.showGrid() ? 1 : 0;
    for (int row = rows.first; row <= rows.second; ++row)
        needed = std::max(
            needed, view.sizeHintForIndex(view.model()->index(row, column)).width() + gridLine);
    return needed;
}

}  // namespace

void FitColumns(QTableView& view, const std::vector<int>& statedWidths) {
    if (!view.model()) return;
    const int columns =
        std::min(view.model()->columnCount(), static_cast<int>(statedWidths.size()));
    const int room = view.viewport()->width();
    const auto rows = RowsInView(view);
    for (int c = 0; c < columns; ++c) {
        if (view.isColumnHidden(c)) continue;
        const int stated = statedWidths[static_cast<size_t>(c)];
        // The cap applies to the measured width alone: stated 80, needed 500 and room 400 give
        // 400, but a stated 450 stays 450.
        const int width = std::max(stated, std::min(NeededWidth(view, c, rows), room));
        view.setColumnWidth(c, width);
    }
}

}  // namespace platform::ui
