/*
 * Works a grid over a live dataset, first through its own calls and then with real mouse clicks
 * and keys. A value typed in a cell is checked against its column's rules, puts the row in edit,
 * and reaches the server when the row is posted by a move, the navigator or Post(). The hardest
 * part is a cell editor still open when something else acts: its text must be stored, refused or
 * dropped before the row changes. The grid, the navigator and the tests share one dataset, so its
 * current row and state are checked beside the grid's.
 */
#include "platform/ui/BindNavigator.h"
#include "platform/ui/DbGrid.h"
#include "tests/ui/BindingFixture.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace platform::ui;
using platform::db::DatasetState;

class DbGridTest : public uitest::BindingTest {
protected:
    // The column set shared by the grids below. Tests look columns up by their title, which can
    // differ from the field: HORDER is found as "QTY". The handlers use the fixture's own members,
    // so a grid must not outlive the test that built it.
    std::vector<DbGridColumn> Columns() {
        DbGridColumn horse{"HORSE", "HORSE", 120};
        horse.maxLength = 60;
        DbGridColumn qty{"HORDER", "QTY", 50, CellKind::Integer};
        qty.minimum = 0;
        qty.maximum = 9999;
        DbGridColumn right{"GORIGHT", "Go Right", 50, CellKind::Check};
        DbGridColumn born{"DOB", "DOB", 85, CellKind::Date};
        // A button column has no field behind it; whether a row has the button is decided by the
        // rule below.
        DbGridColumn del{"", "Delete", 64, CellKind::Button};
        del.caption = "X";
        del.shown = [](const platform::db::Dataset& d, int recNo) {
            // Three cases: NULL holds no bool, so the button is shown; false shows it too; only
            // true hides it. The holds_alternative test must come first, as std::get<bool> throws
            // on a NULL value.
            const platform::db::Value& fixed = CellValue(d, recNo, "FIXED");
            return !std::holds_alternative<bool>(fixed) || !std::get<bool>(fixed);  // new: NULL
        };
        del.onClick = [this](int recNo) {
            // Reads the name from the dataset's current row and not from recNo, so the recorded
            // pair is right only if the grid has made that row current before calling.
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
    // Hidden from the user but still in the grid's column list, so ColumnOf finds it.
    EXPECT_TRUE(grid.isColumnHidden(grid.ColumnOf("REC")));
    const int qty = grid.ColumnOf("QTY"), horse = grid.ColumnOf("HORSE"),
              born = grid.ColumnOf("DOB");

    // A text for one cell and whether it is taken. The cases sit on both sides of each limit: 9999
    // passes and 10000 fails, 60 characters pass and 61 fail, 2/29/2020 exists and 2/31/2020 does
    // not.
    struct Case {
        int column;
        QString typed;
        bool taken;
        const char* why;
    };
    // In the user's words: the column's caption, the rule and the form expected.
    const Case cases[] = {
        {qty, "10000", false, "QTY: '10000' is not allowed. Enter a whole number from 0 to 9999."},
        {qty, "-1", false, "QTY: '-1' is not allowed. Enter a whole number from 0 to 9999."},
        {qty, "abc", false, "QTY: 'abc' is not allowed. Enter a whole number from 0 to 9999."},
        {horse, QString(61, 'h'), false,
         "HORSE: the text is too long. Enter at most 60 characters."},
        {born, "2/31/2020", false,
         "DOB: '2/31/2020' is not a date. Enter it as MM/DD/YYYY, for example 12/31/2010."},
        {qty, "9999", true, ""},
        {horse, QString(60, 'h'), true, ""},
        {born, "2/29/2020", true, ""},
    };
    for (const Case& c : cases) {
        dialogs->Clear();
        EXPECT_EQ(grid.SetCellText(1, c.column, c.typed), c.taken) << c.typed.toStdString();
        // Gives the event loop a moment before the dialogs are read, so that a box opened from the
        // queue counts too, also where none is expected.
        uitest::RunEventsFor(20);
        if (c.taken)
            EXPECT_TRUE(dialogs->Shown().empty()) << c.typed.toStdString();
        else
            EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{c.why}) << c.typed.toStdString();
    }
    EXPECT_EQ(ds->RecNo(), 1) << "typing in a cell makes its row current";
    EXPECT_EQ(ds->State(), DatasetState::Edit);
    // Each refused value left the cell alone, so the one good quantity is what the grid shows.
    EXPECT_EQ(grid.model()->index(1, qty).data().toString(), "9999");

    ASSERT_TRUE(grid.ToggleCheck(1, grid.ColumnOf("GORIGHT")));
    ds->Next();  // leaving the row posts it
    // Next() has left the edited row, so its key is fetched by row index 1 and not from the
    // current record.
    const int rec = std::get<int32_t>(CellValue(*ds, 1, "REC"));
    EXPECT_EQ(OnServer("HORDER", rec), "9999");
    EXPECT_EQ(OnServer("HORSE", rec), std::string(60, 'h'));
    // Typed as 2/29/2020, stored in the year-month-day form.
    EXPECT_EQ(OnServer("DOB", rec), "2020-02-29");
    EXPECT_EQ(OnServer("GORIGHT", rec), "True");
}

TEST_F(DbGridTest, ButtonColumnFollowsItsRowRuleAndHandsTheRowToTheHandler) {
    Fill(4, /*fixedOnOdd=*/true);
    TDbGrid grid(nullptr, "wJournalGrid", *ds, Columns());
    const int del = grid.ColumnOf("Delete");
    std::vector<bool> shown;
    // Rows are counted from 0, so the fixed odd ones are 1 and 3.
    for (int r = 0; r < 4; ++r) shown.push_back(grid.ButtonShown(r, del));
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}))
        << "X only where FIXED is false";

    // A click where no button is shown reports false and must not call the handler: pressed holds
    // only row 2 afterwards.
    EXPECT_FALSE(grid.ClickButton(1, del));
    EXPECT_TRUE(grid.ClickButton(2, del));
    EXPECT_EQ(pressed, (std::vector<std::pair<int, std::string>>{{2, "Horse 2"}}))
        << "the row is current first";
    EXPECT_EQ(grid.currentIndex().row(), 2);

    // With the mouse: a press on a row's button, none on a row without one.
    grid.resize(600, 300);
    grid.show();
    // The cells need a laid-out, visible grid before visualRect gives places that a mouse click
    // can hit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (int row : {0, 3})
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(row, del)).center());
    EXPECT_EQ(pressed, (std::vector<std::pair<int, std::string>>{{2, "Horse 2"}, {0, "Horse 0"}}));
    // Row 3 added nothing to pressed, yet the click moved the dataset there from row 0.
    EXPECT_EQ(ds->RecNo(), 3) << "a click on a row without a button still selects the row";
}

TEST_F(DbGridTest, WorksWithTheNavigatorAndARefusedPostKeepsTheRow) {
    Fill(1);
    TDbGrid grid(nullptr, "wRostersGrid", *ds, Columns());
    TBindNavigator nav(nullptr, "Nav", *ds,
                       {NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                        NavButton::Cancel});
    // Puts the new row after the last one: with one row filled, it appears at index 1.
    nav.insertAppends = true;

    nav.Click(NavButton::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 2) << "the new row is shown";
    EXPECT_EQ(grid.currentIndex().row(), 1);
    ASSERT_TRUE(grid.SetCellText(1, grid.ColumnOf("HORSE"), "Colt"));
    // Set on the field directly, since the QTY column would refuse anything above 9999 and the
    // server's own check would never be reached.
    ds->FieldByName("HORDER").SetInteger(200000);  // beyond the table's check
    nav.Click(NavButton::Post);
    EXPECT_THAT(dialogs->LastText(), ::testing::HasSubstr("_QTY"));
    EXPECT_EQ(ds->State(), DatasetState::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    // The refused row lives only in the dataset and the grid: two rows are shown, one is stored.
    EXPECT_EQ(RowsOnServer(), 1);

    // Corrects the same unposted row; the name typed before the failure must still be in it, as
    // the check after the post shows.
    ASSERT_TRUE(grid.SetCellText(1, grid.ColumnOf("QTY"), "5"));
    nav.Click(NavButton::Post);
    EXPECT_EQ(ds->State(), DatasetState::Browse);
    EXPECT_EQ(RowsOnServer(), 2);
    EXPECT_EQ(grid.model()->index(1, grid.ColumnOf("HORSE")).data().toString(), "Colt");

    nav.Click(NavButton::Insert);
    nav.Click(NavButton::Cancel);
    EXPECT_EQ(grid.model()->rowCount(), 2) << "a cancelled insert goes from the grid";
}

// A cell typed into with the mouse and keys, its editor still open when the navigator acts.
class DbGridEditorTest : public DbGridTest {
protected:
    void SetUp() override {
        DbGridTest::SetUp();
        // The rows are filled before the grid and the navigator are built on the dataset.
        Fill(2);
        grid = std::make_unique<TDbGrid>(&window, "wRostersGrid", *ds, Columns());
        nav = std::make_unique<TBindNavigator>(
            &window, "Nav", *ds,
            std::vector<NavButton>{NavButton::Insert, NavButton::Delete, NavButton::Edit,
                                   NavButton::Post, NavButton::Cancel});
        nav->insertAppends = true;
        nav->move(0, 0);
        // Starts at 40, below the navigator placed at the top, so that clicks on a button and on a
        // cell do not land on each other.
        grid->setGeometry(0, 40, 600, 300);
        window.resize(600, 340);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override {
        // Both work on *ds, so they are destroyed before the base class takes down what it set up.
        nav.reset();
        grid.reset();
        DbGridTest::TearDown();
    }
    // Double-clicks the cell and types the text without Enter.
    QLineEdit* TypeInto(int row, const char* column, const QString& text) {
        // Returns the open editor, or nullptr if no line edit got the focus, which callers must
        // check. The single click makes the cell current first, then the double click opens it.
        // Without Enter the text stays in the editor and is not yet a finished cell value.
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->ColumnOf(column)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        uitest::RunEventsFor(20);  // the navigator's buttons follow the row's state
        return editor;
    }
    void ClickNav(NavButton button) {
        // Uses the mouse on the real button, not nav->Click, so that the press meets the open
        // editor the way a user's would.
        QAbstractButton* b = nav->Button(button);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        uitest::RunEventsFor(20);
    }
    // Key of the row at an index, whichever row is current, for looking it up on the server.
    int Rec(int row) { return std::get<int32_t>(CellValue(*ds, row, "REC")); }

    // Declared before the grid and the navigator, which are its children: members are destroyed in
    // reverse order, so the two are gone before the window could delete them a second time.
    QWidget window;
    std::unique_ptr<TDbGrid> grid;
    std::unique_ptr<TBindNavigator> nav;
};

TEST_F(DbGridEditorTest, InsertWithACellBeingTypedInStoresItFirstThenOpensTheNewRow) {
    uitest::Watchdog watchdog("insert with an open cell editor", std::chrono::seconds(60));
    ASSERT_NE(TypeInto(0, "HORSE", "SS"), nullptr);
    EXPECT_EQ(ds->State(), DatasetState::Edit) << "typing puts the row in edit";
    ASSERT_TRUE(nav->Button(NavButton::Insert)->isEnabled());
    ClickNav(NavButton::Insert);
    EXPECT_EQ(OnServer("HORSE", Rec(0)), "SS") << "the typed value is stored before the new row";
    EXPECT_EQ(ds->State(), DatasetState::Insert);
    // The two filled rows are 0 and 1, so the appended one is 2.
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->model()->index(0, grid->ColumnOf("HORSE")).data().toString(), "SS");
    EXPECT_TRUE(dialogs->Shown().empty()) << dialogs->LastText();
}

TEST_F(DbGridEditorTest, InsertWithARefusedValueInTheCellKeepsTheRowAndSaysWhy) {
    uitest::Watchdog watchdog("insert with a refused cell", std::chrono::seconds(60));
    ASSERT_NE(TypeInto(1, "QTY", "-5"), nullptr);
    ClickNav(NavButton::Insert);
    // Exactly one box: the refused text must not be reported again while the same click goes on to
    // the insert.
    EXPECT_EQ(dialogs->Texts().size(), 1u);
    EXPECT_THAT(dialogs->LastText(), ::testing::HasSubstr("-5"));
    EXPECT_EQ(ds->State(), DatasetState::Edit) << "the row stays for correction";
    // Still on row 1 with two rows in the grid: the refusal stopped the insert before it added
    // anything.
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // The filled value, untouched by the refused -5.
    EXPECT_EQ(OnServer("HORDER", Rec(1)), "2");

    // Corrected in the cell still open, the post takes it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The focus must have come back to the cell, or stayed there, so that the user can go on
    // typing without opening it again.
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "7");
    ClickNav(NavButton::Post);
    EXPECT_EQ(ds->State(), DatasetState::Browse);
    EXPECT_EQ(OnServer("HORDER", Rec(1)), "7");
}

TEST_F(DbGridEditorTest, CancelDropsTheCellBeingTypedIn) {
    ASSERT_NE(TypeInto(0, "HORSE", "Gone"), nullptr);
    ClickNav(NavButton::Cancel);
    EXPECT_EQ(ds->State(), DatasetState::Browse);
    EXPECT_EQ(grid->model()->index(0, grid->ColumnOf("HORSE")).data().toString(), "Horse 0");
    // A new insert would store any pending cell text first. Opening and cancelling one here would
    // therefore bring "Gone" to the server if the editor's text had outlived the Cancel.
    ClickNav(NavButton::Insert);
    ds->Cancel();
    EXPECT_EQ(OnServer("HORSE", Rec(0)), "Horse 0") << "nothing typed comes back later";
    EXPECT_EQ(ds->State(), DatasetState::Browse);
}

// The new row carries CUSTID from the after-insert handler; only what the user typed makes it a
// row to store when another row is clicked or the navigator's Insert opens the next one.
TEST_F(DbGridEditorTest, ANewRowLeftUntouchedIsDroppedAndOneTypedIntoIsStored) {
    uitest::Watchdog watchdog("leaving a new row", std::chrono::seconds(60));
    struct Case {
        const char* typed;  // into HORSE; nullptr: nothing
        bool leaveByInsert;
        int64_t rowsStored;
    };
    // The order matters, because the rows add up over the cases: two filled rows stay two after
    // both untouched inserts, and only Colt makes them three.
    const Case cases[] = {{nullptr, false, 2}, {nullptr, true, 2}, {"Colt", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed ? c.typed : "untouched") +
                     (c.leaveByInsert ? ", left by Insert" : ", left by a click"));
        // Count before the insert, and so also the index of the appended row: with two rows
        // stored, the new one is at 2.
        const int rows = ds->RecordCount();
        ClickNav(NavButton::Insert);
        ASSERT_EQ(ds->State(), DatasetState::Insert);
        if (c.typed) {
            ASSERT_NE(TypeInto(rows, "HORSE", c.typed), nullptr);
        }
        if (c.leaveByInsert) {
            ClickNav(NavButton::Insert);
            EXPECT_EQ(ds->State(), DatasetState::Insert);
            // The untouched first row went before the second was opened, so the grid has rows + 1
            // lines and not rows + 2.
            EXPECT_EQ(grid->model()->rowCount(), rows + 1) << "one new row, the second";
            // Removes the second new row, so that both ways of leaving end in Browse for the
            // checks below.
            ds->Cancel();
        } else {
            const QRect first = grid->visualRect(grid->model()->index(0, grid->ColumnOf("HORSE")));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
            uitest::RunEventsFor(20);
        }
        EXPECT_EQ(ds->State(), DatasetState::Browse);
        EXPECT_EQ(RowsOnServer(), c.rowsStored);
        EXPECT_EQ(grid->model()->rowCount(), c.rowsStored);
        // Dialogs are not cleared between cases, so this covers the cases before as well.
        EXPECT_TRUE(dialogs->Shown().empty()) << dialogs->LastText();
    }
    EXPECT_EQ(grid->model()->index(2, grid->ColumnOf("HORSE")).data().toString(), "Colt");
}

// A click on a cell of the selected row, then typing at once: every key goes into the cell, the
// first one too. Left alone, the click opens the cell for typing by itself.
TEST_F(DbGridEditorTest, EveryKeyTypedRightAfterAClickGoesIntoTheCell) {
    uitest::Watchdog watchdog("typing after a click", std::chrono::seconds(60));
    struct Case {
        const char* column;
        const char* typed;
        // Read back from the server. The date is typed here as year-month-day, which the cell
        // takes as well as the month-first form its message suggests.
        std::string stored;
    };
    const Case cases[] = {
        {"HORSE", "AB", "AB"}, {"QTY", "12", "12"}, {"DOB", "2016-06-06", "2016-06-06"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const int column = grid->ColumnOf(c.column);
        const QRect cell = grid->visualRect(grid->model()->index(1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());  // selects
        // No events are run between this click and the keys, so typing starts before the click has
        // opened the cell by itself. The first key therefore goes to the grid, which has to open
        // the editor and pass that key on, and the later ones go to the editor that now has the
        // focus.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // Each key to where the focus is, as the keyboard sends it.
        for (const char ch : std::string(c.typed)) QTest::keyClick(QApplication::focusWidget(), ch);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the keys opened the cell";
        EXPECT_EQ(editor->text().toStdString(), c.typed);
        // Return hands the text to the row; the Post below then stores it, which leaves the
        // dataset in Browse for the next column.
        QTest::keyClick(editor, Qt::Key_Return);
        uitest::RunEventsFor(20);
        ds->Post();
        EXPECT_EQ(OnServer(grid->Column(column).field, Rec(1)), c.stored);
    }
    EXPECT_TRUE(dialogs->Shown().empty()) << dialogs->LastText();

    const QRect cell = grid->visualRect(grid->model()->index(0, grid->ColumnOf("HORSE")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Again the first click selects and the second asks for the editor, but now no key follows, so
    // the test waits for the delayed opening instead.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(uitest::WaitUntil(
        [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 3000))
        << "a second click opens the cell once no double click follows";
}

TEST_F(DbGridTest, ReadOnlyCellsAndGridTakeNothing) {
    Fill(2);
    TDbGrid grid(nullptr, "wJournalGrid", *ds, Columns());
    grid.SetColumnReadOnly("HORSE", true);
    // The row itself is editable; only the named column refuses.
    EXPECT_FALSE(grid.SetCellText(0, grid.ColumnOf("HORSE"), "x"));
    grid.SetReadOnly(true);
    EXPECT_FALSE(grid.SetCellText(0, grid.ColumnOf("QTY"), "5"));
    EXPECT_FALSE(grid.ToggleCheck(0, grid.ColumnOf("GORIGHT")));
    // Refusals must come before the row is put in edit, or a grid that takes nothing would still
    // leave a row waiting for a post.
    EXPECT_EQ(ds->State(), DatasetState::Browse);
}

}  // namespace
