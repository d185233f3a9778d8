// Which rows hold tile widgets: the rows in view and a page either side, slid inside the list at
// its ends, and never more widgets than the view asks for.

#include "client/core/TileRows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RowsCase {
    const char* name;
    double scrollOffset, viewHeight, tileHeight;
    int rowCount;
    int first, count;
};

class TileRowsTable : public ::testing::TestWithParam<RowsCase> {};

std::string CaseName(const ::testing::TestParamInfo<RowsCase>& param) {
    return param.param.name;
}

TEST_P(TileRowsTable, GivesTheRowsThatGetWidgets) {
    const RowsCase& c = GetParam();
    EXPECT_EQ(BoundTileRows(c.scrollOffset, c.viewHeight, c.tileHeight, c.rowCount),
              (TileRowRange{c.first, c.count}));
}

// A view of 300 with slots of 100: a page is 4 rows (3, and one cut by the offset), 12 widgets.
INSTANTIATE_TEST_SUITE_P(
    Geometry, TileRowsTable,
    ::testing::Values(RowsCase{"NoRows", 0, 300, 100, 0, 0, 0},
                      RowsCase{"OneRow", 0, 300, 100, 1, 0, 1},
                      RowsCase{"FewerRowsThanTheView", 0, 300, 100, 3, 0, 3},
                      RowsCase{"FewerRowsThanTheWidgets", 0, 300, 100, 8, 0, 8},
                      RowsCase{"TopOfAThousand", 0, 300, 100, 1000, 0, 12},
                      RowsCase{"NearTheTopSlidesDown", 250, 300, 100, 1000, 0, 12},
                      RowsCase{"MiddleHasAPageAbove", 50000, 300, 100, 1000, 496, 12},
                      RowsCase{"OffsetInsideARow", 50050, 300, 100, 1000, 496, 12},
                      RowsCase{"BottomSlidesUp", 99700, 300, 100, 1000, 988, 12},
                      RowsCase{"OffsetPastTheEnd", 200000, 300, 100, 1000, 988, 12},
                      RowsCase{"NegativeOffsetIsTheTop", -40, 300, 100, 1000, 0, 12},
                      RowsCase{"ThirdOfAnUnevenHeight", 0, 481, 481 / 3.0, 1000, 0, 12},
                      RowsCase{"ThirdKeptAsAFloat", 0, 476, static_cast<float>(476 / 3.0), 1000, 0,
                               12},
                      RowsCase{"TallerViewMoreWidgets", 0, 600, 100, 1000, 0, 21},
                      RowsCase{"NotLaidOutYet", 0, 0, 0, 1000, 0, 0},
                      RowsCase{"NoHeightYet", 0, 0, 100, 1000, 0, 0}),
    CaseName);

// Wherever the view is, the rows it shows (a row cut at either edge included) hold widgets.
TEST(TileRows, EveryRowInViewHasAWidget) {
    const double view = 481, tile = 481 / 3.0;
    const int rows = 1000;
    for (double offset = 0; offset <= rows * tile - view; offset += 37) {
        const TileRowRange range = BoundTileRows(offset, view, tile, rows);
        const int top = static_cast<int>(offset / tile);
        const int bottom = static_cast<int>((offset + view - 1) / tile);
        EXPECT_TRUE(range.Contains(top)) << offset;
        EXPECT_TRUE(range.Contains(bottom)) << offset;
        EXPECT_LE(range.count, 3 * TileRowsPerPage(view, tile));
    }
}

}  // namespace
