#pragma once
// Column widths of a grid that show its headers and the cells in view whole.

#include <vector>

class QTableView;

namespace platform::ui {

// Each shown column gets the widest of its stated width, its header and its cells in view (a
// column needing more than the whole grid gets the grid's width). Only the rows in view are read.
void FitColumns(QTableView& view, const std::vector<int>& statedWidths);

}  // namespace platform::ui
