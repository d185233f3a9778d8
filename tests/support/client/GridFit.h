#pragma once
// What a grid cuts off: the header texts and the texts of the rows in view that are wider than
// their shown column, measured with the fonts and margins the grid draws them with.

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <string>
#include <vector>

namespace clienttest {

inline std::vector<std::string> CutOffTexts(const QTableView& grid) {
    const QAbstractItemModel& model = *grid.model();
    const QHeaderView& header = *grid.horizontalHeader();
    const QFontMetrics headerFont(header.font());
    const QFontMetrics cellFont(grid.font());
    const int headerMargin =
        2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const int cellMargin =
        2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) +
        (grid.showGrid() ? 1 : 0);
    std::vector<std::string> cut;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (grid.isColumnHidden(c)) continue;
        const int width = grid.columnWidth(c);
        const QString title = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (!header.isHidden() && headerFont.horizontalAdvance(title) + headerMargin > width)
            cut.push_back("header " + title.toStdString());
        for (int r = 0; r < model.rowCount(); ++r) {
            if (grid.rowViewportPosition(r) > grid.viewport()->height()) break;
            const QString text = model.index(r, c).data(Qt::DisplayRole).toString();
            if (cellFont.horizontalAdvance(text) + cellMargin > width)
                cut.push_back(title.toStdString() + ": " + text.toStdString());
        }
    }
    return cut;
}

}  // namespace clienttest
