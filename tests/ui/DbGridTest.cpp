#include "platform/ui/BindNavigator.h"
#include "platform/ui/DbGrid.h"
#include "tests/ui/BindingFixture.h"

#include <gmock/gmock.h>

#include <QTest>

namespace {

using namespace platform::ui;
using platform::db::DatasetState;

class DbGridTest : public uitest::BindingTest {
protected:
    std::vector<DbGridColumn> Columns() {
        DbGridColumn horse{"HORSE", "HORSE", 120};
        horse.maxLength = 60;
        DbGridColumn qty{"HORDER", "QTY", 50, CellKind::Integer};
        qty.minimum = 0;
        qty.maximum = 9999;
        DbGridColumn right{"GORIGHT", "Go Right", 50, CellKind::Check};
        DbGridColumn born{"DOB", "DOB", 85, CellKind::Date};
        DbGridColumn del{"", "Delete", 64, CellKind::Button};
        del.caption = "X";
        del.shown = [](const platform::db::Dataset& d, int recNo) {
            return !std::get<bool>(CellValue(d, recNo, "FIXED"));
        };
        del.onClick = [this](int recNo) {
            pressed.emplace_back(recNo, ds->FieldByName("HORSE").AsString());
        };
        DbGridColumn rec{"REC", "REC", 40};
        rec.visible = false;
        return {horse, qty, right, born, del, rec};
    }
    std::vector<std::pair<int, std::string>> pressed;
};

TEST_F(DbGridTest, CellsTakeGoodValuesAndRefuseBadOnesInTheCell) {
    Fill(3);
    TDbGrid grid(nullptr, "wRostersGrid", *ds, Columns());
    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_TRUE(grid.isColumnHidden(grid.ColumnOf("REC")));
    const int qty = grid.ColumnOf("QTY"), horse = grid.ColumnOf("HORSE"),
              born = grid.ColumnOf("DOB");

    struct Case {
        int column;
        QString typed;
        bool taken;
        const char* why;
    };
    const Case cases[] = {
        {qty, "10000", false,
         "'10000' is not a valid value for field 'HORDER'. The allowed range is 0 to 9999"},
        {qty, "-1", false,
         "'-1' is not a valid value for field 'HORDER'. The allowed range is 0 to 9999"},
        {qty, "abc", false, "'abc' is not a valid integer value"},
        {horse, QString(61, 'h'), false, "The text is longer than 60 characters"},
        {born, "2/31/2020", false, "'2/31/2020' is not a valid date"},
        {qty, "9999", true, ""},
        {horse, QString(60, 'h'), true, ""},
        {born, "2/29/2020", true, ""},
    };
    for (const Case& c : cases) {
        dialogs->Clear();
        EXPECT_EQ(grid.SetCellText(1, c.column, c.typed), c.taken) << c.typed.toStdString();
        uitest::RunEventsFor(20);
        if (c.taken)
            EXPECT_TRUE(dialogs->Shown().empty()) << c.typed.toStdString();
        else
            EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{c.why}) << c.typed.toStdString();
    }
    EXPECT_EQ(ds->RecNo(), 1) << "typing in a cell makes its row current";
    EXPECT_EQ(ds->State(), DatasetState::Edit);
    EXPECT_EQ(grid.model()->index(1, qty).data().toString(), "9999");

    ASSERT_TRUE(grid.ToggleCheck(1, grid.ColumnOf("GORIGHT")));
    ds->Next();  // leaving the row posts it
    const int rec = std::get<int32_t>(CellValue(*ds, 1, "REC"));
    EXPECT_EQ(OnServer("HORDER", rec), "9999");
    EXPECT_EQ(OnServer("HORSE", rec), std::string(60, 'h'));
    EXPECT_EQ(OnServer("DOB", rec), "2020-02-29");
    EXPECT_EQ(OnServer("GORIGHT", rec), "True");
}

TEST_F(DbGridTest, ButtonColumnFollowsItsRowRuleAndHandsTheRowToTheHandler) {
    Fill(4, /*fixedOnOdd=*/true);
    TDbGrid grid(nullptr, "wJournalGrid", *ds, Columns());
    const int del = grid.ColumnOf("Delete");
    std::vector<bool> shown;
    for (int r = 0; r < 4; ++r) shown.push_back(grid.ButtonShown(r, del));
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}))
        << "X only where FIXED is false";

    EXPECT_FALSE(grid.ClickButton(1, del));
    EXPECT_TRUE(grid.ClickButton(2, del));
    EXPECT_EQ(pressed, (std::vector<std::pair<int, std::string>>{{2, "Horse 2"}}))
        << "the row is current first";
    EXPECT_EQ(grid.currentIndex().row(), 2);

    // With the mouse: a press on a row's button, none on a row without one.
    grid.resize(600, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (int row : {0, 3})
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(row, del)).center());
    EXPECT_EQ(pressed, (std::vector<std::pair<int, std::string>>{{2, "Horse 2"}, {0, "Horse 0"}}));
    EXPECT_EQ(ds->RecNo(), 3) << "a click on a row without a button still selects the row";
}

TEST_F(DbGridTest, WorksWithTheNavigatorAndARefusedPostKeepsTheRow) {
    Fill(1);
    TDbGrid grid(nullptr, "wRostersGrid", *ds, Columns());
    TBindNavigator nav(nullptr, "Nav", *ds,
                       {NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                        NavButton::Cancel});
    nav.insertAppends = true;

    nav.Click(NavButton::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 2) << "the new row is shown";
    EXPECT_EQ(grid.currentIndex().row(), 1);
    ASSERT_TRUE(grid.SetCellText(1, grid.ColumnOf("HORSE"), "Colt"));
    ds->FieldByName("HORDER").SetInteger(200000);  // beyond the table's check
    nav.Click(NavButton::Post);
    EXPECT_THAT(dialogs->LastText(), ::testing::HasSubstr("_QTY"));
    EXPECT_EQ(ds->State(), DatasetState::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(RowsOnServer(), 1);

    ASSERT_TRUE(grid.SetCellText(1, grid.ColumnOf("QTY"), "5"));
    nav.Click(NavButton::Post);
    EXPECT_EQ(ds->State(), DatasetState::Browse);
    EXPECT_EQ(RowsOnServer(), 2);
    EXPECT_EQ(grid.model()->index(1, grid.ColumnOf("HORSE")).data().toString(), "Colt");

    nav.Click(NavButton::Insert);
    nav.Click(NavButton::Cancel);
    EXPECT_EQ(grid.model()->rowCount(), 2) << "a cancelled insert goes from the grid";
}

TEST_F(DbGridTest, ReadOnlyCellsAndGridTakeNothing) {
    Fill(2);
    TDbGrid grid(nullptr, "wJournalGrid", *ds, Columns());
    grid.SetColumnReadOnly("HORSE", true);
    EXPECT_FALSE(grid.SetCellText(0, grid.ColumnOf("HORSE"), "x"));
    grid.SetReadOnly(true);
    EXPECT_FALSE(grid.SetCellText(0, grid.ColumnOf("QTY"), "5"));
    EXPECT_FALSE(grid.ToggleCheck(0, grid.ColumnOf("GORIGHT")));
    EXPECT_EQ(ds->State(), DatasetState::Browse);
}

}  // namespace
