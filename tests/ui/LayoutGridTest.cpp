/*
 * Checks a grid that shows a window of dataset rows in a fixed number of reusable panels. Build
 * installs the callbacks that create a panel, fill it for a row and receive clicks, and has to run
 * before Refill. After that the grid must follow the dataset's moves, posts, reopening and closing
 * by itself.
 */
#include "platform/ui/LayoutGrid.h"
#include "tests/ui/BindingFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

using namespace platform::ui;

class LayoutGridTest : public uitest::BindingTest {
protected:
    void Build(TLayoutGrid& grid) {
        // The callbacks hold the grid and the fixture by reference, so both must outlive every
        // call. The label's object name is how FillPanel and Shown find it again.
        grid.BuildPanel = [&grid, this](QWidget* panel, int) {
            auto* label = new QLabel(panel);
            label->setObjectName("NameLabel");
            grid.AddCoveringButton(panel, "Button1");
            ++built;
        };
        grid.FillPanel = [this](QWidget* panel, int recNo) {
            panel->findChild<QLabel*>("NameLabel")->setText(CellText(*ds, recNo, "HORSE"));
        };
        // Stores the row handed over beside the dataset's current row at that moment; an equal
        // pair proves that the dataset was moved before the callback ran.
        grid.OnPanelClick = [this](int recNo) { clicked.emplace_back(recNo, ds->RecNo()); };
    }
    // Asks isHidden() rather than isVisible(), because panels of a grid that is not on screen are
    // never visible, even when they hold a row.
    std::vector<std::string> Shown(const TLayoutGrid& grid) {
        std::vector<std::string> names;
        for (int s = 0; s < grid.SlotCount(); ++s)
            if (!grid.Panel(s)->isHidden())
                names.push_back(
                    grid.Panel(s)->findChild<QLabel*>("NameLabel")->text().toStdString());
        return names;
    }
    int built = 0;
    std::vector<std::pair<int, int>> clicked;  // (row handed over, current row then)
};

TEST_F(LayoutGridTest, ShowsRowsInViewScrollsOverAllAndAClickMakesTheRowCurrent) {
    Fill(12);
    TLayoutGrid grid(nullptr, "wwLayoutGrid1", *ds);
    Build(grid);
    grid.SetRowCount(5);
    grid.SetPanelHeight(41);
    grid.Refill();
    // Panels are made per slot, not per row: 5 for 12 rows.
    EXPECT_EQ(built, 5);
    EXPECT_EQ(grid.sizeHint().height(), 5 * 41);
    EXPECT_EQ(Shown(grid),
              (std::vector<std::string>{"Horse 0", "Horse 1", "Horse 2", "Horse 3", "Horse 4"}));

    grid.ScrollTo(100);
    // 12 rows less 5 slots gives 7 as the highest top row, so 100 is cut back to it.
    EXPECT_EQ(grid.TopRow(), 7) << "the last row at the bottom";
    EXPECT_EQ(Shown(grid).front(), "Horse 7");

    grid.Panel(2)->findChild<QAbstractButton*>("Button1")->click();
    // Slot 2 below top row 7 is row 9.
    EXPECT_EQ(clicked, (std::vector<std::pair<int, int>>{{9, 9}}));

    grid.ClickRow(0);
    EXPECT_EQ(grid.TopRow(), 0) << "scrolled into view";
    EXPECT_EQ(clicked.back(), std::make_pair(0, 0));

    ds->Last();
    EXPECT_EQ(grid.SlotOf(11), 4) << "moving the dataset keeps its row in view";

    // A click on the panel itself (here on its label) acts like its covering button.
    grid.resize(300, 5 * 41);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QWidget* panel = grid.Panel(1);
    // With the button out of the way, the click can only arrive through the label and its panel.
    // Slot 1 below top row 7 is row 8.
    panel->findChild<QAbstractButton*>("Button1")->hide();
    QTest::mouseClick(panel->findChild<QLabel*>("NameLabel"), Qt::LeftButton);
    EXPECT_EQ(clicked.back(), std::make_pair(8, 8));
}

TEST_F(LayoutGridTest, FollowsReopenCloseAndNewRows) {
    Fill(3);
    TLayoutGrid grid(nullptr, "MyEventsGrid", *ds);
    Build(grid);
    grid.SetRowCount(8);
    grid.Refill();
    EXPECT_EQ(Shown(grid).size(), 3u) << "slots without a row are hidden";

    // Deleted behind the dataset's back, so the grid can show the change only after the reopening.
    connection->ExecuteImmediate("DELETE FROM " + table + " WHERE HORDER = 1");
    Reopen();
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"Horse 1", "Horse 2"}));

    ds->Append();
    ds->FieldByName("HORSE").SetString("Foal");
    ds->Post();
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"Horse 1", "Horse 2", "Foal"}));

    ds->Close();
    EXPECT_TRUE(Shown(grid).empty());
    grid.ClickRow(0);
    EXPECT_TRUE(clicked.empty()) << "nothing to click on a closed dataset";
    grid.SetRowCount(10);
    EXPECT_EQ(grid.SlotCount(), 10);
}

}  // namespace
