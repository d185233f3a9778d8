/*
 * Ties single controls to fields of one dataset and checks both directions: typed or chosen values
 * going into the row, and the row's values coming back on a move, a cancel or a close. Text
 * controls hold what is typed until they are left or the row is posted, while check boxes, combo
 * choices and dates write at once. The navigator acts on the same dataset, so a post through it
 * first collects pending text and stops if a control refuses it. Results are read back from the
 * server as well as from the dataset, since a value in the row is not yet a stored one.
 */
#include "platform/ui/BindNavigator.h"
#include "platform/ui/BoundControls.h"
#include "tests/ui/BindingFixture.h"

#include <QFocusEvent>
#include <QTest>

#include <gmock/gmock.h>

namespace {

using namespace platform::ui;
using platform::db::DatasetState;
using ::testing::HasSubstr;

// Sends the focus-out event directly, so leaving a control can be tested without showing a window
// or having a second control to take the focus.
void Leave(QWidget* widget) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
}

class BoundControlsTest : public uitest::BindingTest {};

TEST_F(BoundControlsTest, EditWritesWhenLeftAndAMoveStoresIt) {
    Fill(2);
    // Kept before the move, because after Next() the dataset's REC belongs to the other row while
    // the check on the server needs this one.
    const int rec = ds->FieldByName("REC").AsInteger();
    TBoundEdit name(nullptr, "Edit1", *ds, "HORSE");
    EXPECT_EQ(name.text(), "Horse 0");

    Leave(&name);
    EXPECT_EQ(ds->State(), DatasetState::Browse) << "leaving an untouched edit writes nothing";

    QTest::keyClicks(&name, " Star");
    EXPECT_EQ(ds->State(), DatasetState::Edit) << "typing puts the row in edit at once";
    EXPECT_EQ(ds->FieldByName("HORSE").AsString(), "Horse 0")
        << "the value goes in when the edit is left";
    Leave(&name);
    EXPECT_EQ(ds->FieldByName("HORSE").AsString(), "Horse 0 Star");

    // The row is still in edit here; moving off it posts it, which is why the new name is on the
    // server two lines on without a Post.
    ds->Next();
    EXPECT_EQ(name.text(), "Horse 1") << "the edit follows the current row";
    EXPECT_EQ(OnServer("HORSE", rec), "Horse 0 Star");
    EXPECT_TRUE(dialogs->Shown().empty());
}

TEST_F(BoundControlsTest, RefusedValuesWriteNothingSayWhyAndStopThePost) {
    Fill(1);
    const int rec = ds->FieldByName("REC").AsInteger();
    TBoundEdit order(nullptr, "Edit2", *ds, "HORDER");
    // The limit counts digits: the ten of 1234567890 are one too many, and the value is refused
    // before any number is written to the field.
    order.SetDigitsOnly(9);
    TBoundEdit born(nullptr, "DOB", *ds, "DOB");
    born.SetDateInput();
    TBoundNumberEdit amount(nullptr, "Amt", *ds, "AMT");
    amount.SetDecimals(2);
    TBindNavigator nav(nullptr, "Nav", *ds, {NavButton::Post});

    // One refused input: the control, the keys typed, the field that must keep its value, and the
    // exact message expected.
    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* field;
        const char* why;
    };
    const Case cases[] = {
        {&order, "1234567890", "HORDER", "'1234567890' is too long: at most 9 digits"},
        {&born, "2/31/2020", "DOB", "'2/31/2020' is not a valid date"},
        {&amount, "12.5.1", "AMT", "'12.5.1' is not a valid number"},
    };
    for (const Case& c : cases) {
        dialogs->Clear();
        // Taken afresh for each case, as the value that the refused text must not replace.
        const std::string before = ds->FieldByName(c.field).AsString();
        c.edit->setFocus();
        c.edit->selectAll();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        Leave(c.edit);
        EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{c.why}) << c.typed;
        EXPECT_EQ(ds->FieldByName(c.field).AsString(), before) << c.typed;
        EXPECT_EQ(c.edit->text(), c.typed) << "the text stays for correction";

        dialogs->Clear();
        // The text was refused once on leaving and is still pending, so the post meets it again
        // and gives the same message. Clearing the dialogs before shows that this message is a new
        // one.
        nav.Click(NavButton::Post);
        EXPECT_EQ(dialogs->LastText(), c.why)
            << "a post writes pending text first and stops on a refused one";
        EXPECT_EQ(ds->State(), DatasetState::Edit);
        // Typing had put the row in edit; cancelling brings the next case back to an unchanged
        // row.
        ds->Cancel();
    }
    // The filled row's own values: order 1 and no date of birth. None of the three refused posts
    // reached the table.
    EXPECT_EQ(OnServer("HORDER", rec), "1");
    EXPECT_EQ(OnServer("DOB", rec), "");
}

TEST_F(BoundControlsTest, ChoicesWriteAsTheyChangeAndTheRowIsShownAgainOnCancel) {
    Fill(1);
    TBoundCheckBox goRight(nullptr, "CheckBox1", *ds, "GORIGHT", "Go Right");
    TBoundComboBox kind(nullptr, "ETypeCombo", *ds, "KIND");
    kind.SetItems({"Barrel", "Pole", "Roping"});
    TBoundMemo note(nullptr, "EMemo", *ds, "NOTE");
    TBoundDateEdit born(nullptr, "BDate", *ds, "DOB");
    TBoundLabel label(nullptr, "NameLabel", *ds, "HORSE");
    // The filled row has no date, and the date control must show that as blank instead of some
    // default day.
    EXPECT_TRUE(born.IsBlank());
    EXPECT_EQ(label.text(), "Horse 0");

    goRight.click();
    EXPECT_EQ(ds->State(), DatasetState::Edit);
    EXPECT_TRUE(ds->FieldByName("GORIGHT").AsBoolean());
    // Index 1 is the second item, and its text, not its number, is what goes into the field.
    kind.setCurrentIndex(1);
    EXPECT_EQ(ds->FieldByName("KIND").AsString(), "Pole");
    born.setDate(QDate(2020, 2, 29));
    EXPECT_EQ(ds->FieldByName("DOB").AsString(), "2020-02-29");
    QTest::keyClicks(&note, "calm");
    Leave(&note);
    EXPECT_EQ(ds->FieldByName("NOTE").AsString(), "calm");

    // An editable combo has two ways in: picking an item writes at once, while free text such as
    // Cutting, which is not in the list, waits for the focus to leave, as in an edit.
    kind.SetEditable(true);
    kind.lineEdit()->selectAll();
    QTest::keyClicks(kind.lineEdit(), "Cutting");
    EXPECT_EQ(ds->FieldByName("KIND").AsString(), "Pole")
        << "typed text goes in when the combo is left";
    Leave(&kind);
    EXPECT_EQ(ds->FieldByName("KIND").AsString(), "Cutting");
    kind.SetEditable(false);

    // Nothing has been posted so far, so one Cancel undoes all four controls' changes together,
    // and each control must go back to its empty look: unchecked, index -1, no text, blank date.
    ds->Cancel();
    EXPECT_FALSE(goRight.isChecked());
    EXPECT_EQ(kind.currentIndex(), -1);
    EXPECT_EQ(note.toPlainText(), "");
    EXPECT_TRUE(born.IsBlank());

    ds->Close();
    EXPECT_EQ(label.text(), "") << "a closed dataset shows nothing";
    EXPECT_TRUE(dialogs->Shown().empty());
}

TEST_F(BoundControlsTest, NavigatorInsertsThenPostsWhatIsTypedAndCallsItsHandlerAfter) {
    Fill(0);
    TBoundEdit name(nullptr, "Edit1", *ds, "HORSE");
    TBindNavigator nav(nullptr, "CrittersNav", *ds, {NavButton::Insert});
    std::vector<std::pair<NavButton, DatasetState>> clicks;
    // Records the dataset's state at the moment of the call. Seeing Insert there shows that the
    // handler runs after the button's action, not before it.
    nav.OnClick = [&](NavButton b) { clicks.emplace_back(b, ds->State()); };
    // An ASSERT, because the button is used through this pointer below.
    ASSERT_NE(nav.Button(NavButton::Insert), nullptr);
    EXPECT_EQ(nav.Button(NavButton::Delete), nullptr) << "only the chosen buttons";

    nav.Button(NavButton::Insert)->click();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(NavButton::Insert, DatasetState::Insert));
    // The test sets no customer itself; the new row already carries it when the insert is done.
    EXPECT_EQ(ds->FieldByName("CUSTID").AsInteger(), kCustomer);

    QTest::keyClicks(&name, "Dusty");  // not left: the post takes it
    ds->Post();
    EXPECT_EQ(OnServer("HORSE", ds->FieldByName("REC").AsInteger()), "Dusty");
    EXPECT_EQ(RowsOnServer(), 1);
}

TEST_F(BoundControlsTest, AFailingPostShowsTheServersMessageAndKeepsTheRowForCorrection) {
    Fill(0);
    TBoundEdit order(nullptr, "Edit2", *ds, "HORDER");
    order.SetDigitsOnly(9);
    TBindNavigator nav(nullptr, "Nav", *ds,
                       {NavButton::Insert, NavButton::Post, NavButton::Cancel});
    int afterPost = 0;
    // Counts only clicks whose action succeeded: it must stay 0 after the refused post and become
    // 1 after the corrected one.
    nav.OnClick = [&](NavButton b) { afterPost += b == NavButton::Post; };

    nav.Click(NavButton::Insert);
    // Six digits pass the control's own limit of nine, so the value goes into the row and the
    // refusal comes from the server's check.
    QTest::keyClicks(&order, "200000");
    Leave(&order);
    nav.Click(NavButton::Post);
    EXPECT_THAT(dialogs->LastText(), HasSubstr("_QTY")) << "the server's message names the check";
    EXPECT_EQ(ds->State(), DatasetState::Insert);
    EXPECT_EQ(afterPost, 0);
    EXPECT_EQ(order.text(), "200000");
    EXPECT_EQ(RowsOnServer(), 0);
    // The button's enabled state catches up through the event loop, so it is waited for and not
    // read at once.
    ASSERT_TRUE(uitest::WaitUntil([&] { return nav.Button(NavButton::Post)->isEnabled(); }));

    order.selectAll();
    // Not left this time: the post itself takes the 7 from the control.
    QTest::keyClicks(&order, "7");
    nav.Click(NavButton::Post);
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(ds->State(), DatasetState::Browse);
    EXPECT_EQ(OnServer("HORDER", ds->FieldByName("REC").AsInteger()), "7");
    ASSERT_TRUE(uitest::WaitUntil([&] { return !nav.Button(NavButton::Post)->isEnabled(); }));
}

TEST_F(BoundControlsTest, NavigatorButtonsFollowTheStateAndDeleteAsksFirst) {
    Fill(3);
    TBindNavigator nav(nullptr, "Nav", *ds,
                       {NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last,
                        NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                        NavButton::Cancel, NavButton::Refresh});
    using B = NavButton;
    // Writes one digit per button in the fixed order First, Prior, Next, Last, Insert, Delete,
    // Edit, Post, Cancel, Refresh, with 1 for usable, so a whole state compares as one string.
    const auto usable = [&] {
        std::string s;
        for (B b : {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Edit, B::Post,
                    B::Cancel, B::Refresh})
            s += nav.Usable(b) ? '1' : '0';
        return s;
    };
    // Read by position: 00 for First and Prior, 11 for Next and Last, 111 for Insert, Delete and
    // Edit, 00 for Post and Cancel, 1 for Refresh.
    EXPECT_EQ(usable(), "0011111001") << "at the first row";
    nav.Click(B::Last);
    EXPECT_EQ(usable(), "1100111001") << "at the last row";
    nav.Click(B::Edit);
    // Against the line before, Edit and Refresh go off and Post and Cancel come on; the position
    // among the rows is unchanged.
    EXPECT_EQ(usable(), "1100110110") << "editing: Insert posts the row first";
    nav.Click(B::Cancel);

    // Scripts a single answer. The first delete uses it up and is declined; the second gets the
    // recorder's default answer, which accepts.
    dialogs->Script({platform::ui::DialogButton::Cancel});
    nav.Click(B::Delete);
    EXPECT_EQ(dialogs->LastText(), "Delete record?");
    EXPECT_EQ(RowsOnServer(), 3) << "declined";
    nav.Click(B::Delete);
    EXPECT_EQ(RowsOnServer(), 2);
    EXPECT_EQ(ds->RecordCount(), 2);

    // Empties the table behind the dataset's back, so the dataset learns of it only through
    // Refresh.
    connection->ExecuteImmediate("DELETE FROM " + table);
    nav.Click(B::Refresh);
    EXPECT_EQ(ds->RecordCount(), 0);
    // With no rows there is nowhere to move and nothing to delete, but Insert, Edit and Refresh
    // stay usable.
    EXPECT_EQ(usable(), "0000101001");
}

}  // namespace
