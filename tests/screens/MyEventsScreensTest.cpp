// Own events through their screens on a fresh demo database: a new event with dates and joins,
// editing and deleting it, and what a producer's real events do not offer.

#include "client/core/ScreenNames.h"
#include "client/screens/Navigator.h"
#include "client/screens/account/DelMyEventFrmU.h"
#include "client/screens/account/MyEventDateFrmU.h"
#include "client/screens/account/MyEventFrmU.h"
#include "client/screens/account/MyEventJoinsFrmU.h"
#include "client/screens/account/MyEventsFrmU.h"
#include "client/shell/MainFrmU.h"
#include "platform/os/Clock.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/LayoutGrid.h"
#include "tests/support/client/CoreFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using platform::db::DatasetState;

// One database serves the whole suite, so what a test stores is still there for the next. The
// tests therefore compare with counts taken at their start, or remove what they added. The screens
// and the sign-in, in contrast, are renewed for each test.
class MyEventsScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fx = std::make_unique<coretest::DataModuleFixture>("myeventscreens");
    }
    static void TearDownTestSuite() { fx.reset(); }
    void SetUp() override {
        DoruMod->CVConnected = true;
        // Signs in as demo@ again each time, because one of the tests switches to another account.
        coretest::SignInAs(1);
    }
    void TearDown() override {
        // Deleting a null pointer does nothing, so screens that a test did not open need no check.
        // wMyEvent is closed last, so that a row still being edited or inserted does not reach the
        // next test.
        delete DelMyEventFrm;
        delete MyEventJoinsFrm;
        delete MyEventDateFrm;
        delete MyEventFrm;
        delete MyEventsFrm;
        delete MainFrm;
        DoruMod->wMyEvent.Close();
    }

    // Reads the dataset behind the list, not the labels on screen. The position of a name here is
    // the row number that the grid's ClickRow takes. The label can differ from the name: the row
    // read as "Dana Demo" is shown under another text.
    static std::vector<std::string> ListedNames() {
        std::vector<std::string> names;
        platform::db::Dataset& list = DoruMod->wMyEvents;
        for (int r = 0; r < list.RecordCount(); ++r)
            names.push_back(platform::ui::CellText(list, r, "ENAME").toStdString());
        return names;
    }
    // Gives -1 when the name is not listed, so callers check for 0 or more before they click. Each
    // call reads the list again, so a row number must be fetched anew after a save or a delete.
    static int RowOf(const std::string& name) {
        const auto names = ListedNames();
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }
    static int Count(const std::string& sql) { return fx->CountRows(sql); }

    static std::unique_ptr<coretest::DataModuleFixture> fx;
};
std::unique_ptr<coretest::DataModuleFixture> MyEventsScreens::fx;

// Follows one event through its life: inserted with dates, saved, given joins, edited and deleted.
// Between the steps the database is queried directly, which tells what is merely held in the
// editor from what is stored. The event is gone at the end, as the shared database requires.
TEST_F(MyEventsScreens, ANewEventWithDatesAndJoinsIsListedEditedAndDeleted) {
    ShowScreen(screen_names::kMyEventsFrm);
    ASSERT_TRUE(MyEventsFrm->isVisible());
    EXPECT_FALSE(MyEventsFrm->MyEventsGrid->isHidden());
    const size_t before = ListedNames().size();

    MyEventsFrm->NewBtn->click();
    ASSERT_TRUE(MyEventFrm && MyEventFrm->isVisible());
    // New opens a row in insert state; it exists only in the dataset until the editor's Save.
    EXPECT_EQ(DoruMod->wMyEvent.State(), DatasetState::Insert);
    // demo@ already has own events 0 and 1, so the new one gets number 2, the number in the key
    // below.
    EXPECT_EQ(AppObj->Event, 2) << "after demo@'s highest own event";
    EXPECT_TRUE(MyEventFrm->DeleteBtn->isHidden());
    EXPECT_FALSE(MyEventFrm->JoinsButton->isEnabled()) << "no joins before the event is stored";
    EXPECT_EQ(MyEventFrm->ETypeCombo->count(), 6);
    QTest::keyClicks(MyEventFrm->EName, "Barn Party");
    const std::string banner = AppObj->MyEventBannerFor("Dressage");
    // The stored BANNER_URL is compared with this text later; an empty one would make that
    // comparison say nothing.
    ASSERT_FALSE(banner.empty());
    MyEventFrm->ETypeCombo->setCurrentIndex(MyEventFrm->ETypeCombo->findText("Dressage"));

    MyEventFrm->DateButton->click();
    ASSERT_TRUE(MyEventDateFrm->isVisible());
    EXPECT_EQ(DoruMod->wMyEvent.FieldByName("BDATE").AsDate(), platform::os::Today())
        << "a new event starts today";
    EXPECT_EQ(MyEventDateFrm->EndDate->date().toString("yyyy-MM-dd").toStdString(),
              DoruMod->wMyEvent.FieldByName("EDATE").AsString());
    // Saving on the dates screen leads back to the editor and keeps the dates in the pending row.
    // The count of 0 below shows that this Save does not reach wEvents.
    MyEventDateFrm->SaveButton->click();
    ASSERT_TRUE(MyEventFrm->isVisible());
    // Starts with a blank and holds the full where clause, so it can follow any "select * from"
    // for wEvents or wJoins and be extended with "and".
    const std::string key = " where ProducerID = 5 and Association = 'ME' and Event = 2";
    EXPECT_EQ(Count("select * from wEvents" + key), 0)
        << "nothing is stored before the editor's Save";
    EXPECT_EQ(DoruMod->wMyEvent.State(), DatasetState::Insert);
    EXPECT_EQ(DoruMod->wMyEvent.FieldByName("BDATE").AsDate(), platform::os::Today())
        << "the dates wait for the editor's Save";

    MyEventFrm->SaveBtn->click();
    ASSERT_TRUE(MyEventsFrm->isVisible());
    EXPECT_EQ(Count("select * from wEvents" + key +
                    " and EName = 'Barn Party' and BDate = current_date and BANNER_URL = '" +
                    banner + "'"),
              1)
        << "stored with its dates and its type's banner";
    EXPECT_EQ(ListedNames().size(), before + 1);
    int row = RowOf("Barn Party");
    ASSERT_GE(row, 0);

    // Joins: addresses only, once each whatever the case; stored by Save, dropped by Cancel.
    MyEventsFrm->MyEventsGrid->ClickRow(row);
    // The same editor is now opened on a stored row, which is why the joins button is enabled this
    // time.
    ASSERT_TRUE(MyEventFrm->isVisible());
    ASSERT_TRUE(MyEventFrm->JoinsButton->isEnabled());
    // This text has not been saved when the joins screen opens. It must still be there on return
    // and reach the database with the editor's Save further down.
    QTest::keyClicks(MyEventFrm->EMemo, "bring chairs");  // still being typed
    MyEventFrm->JoinsButton->click();
    ASSERT_TRUE(MyEventJoinsFrm->isVisible());
    EXPECT_EQ(MyEventJoinsFrm->EmailList->count(), 0);
    const auto add = [](const char* email) {
        MyEventJoinsFrm->AddEmailEdit->setText(email);
        MyEventJoinsFrm->AddToListButton->click();
    };
    // Three entries make two addresses: the second equals the first apart from case and is dropped
    // without a message, and the third is stored without its surrounding blanks.
    for (const char* email : {"a@x.test", "A@X.test", " b@x.test "}) add(email);
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
    add("bob at home");
    EXPECT_EQ(fx->dialogs->LastText(),
              "'bob at home' is not an e-mail address. Enter an e-mail address, such as "
              "name@example.com.");
    EXPECT_EQ(MyEventJoinsFrm->AddEmailEdit->text(), "bob at home") << "kept for correction";
    // Cleared so that the check at the end of the test covers just the messages that come after
    // this point.
    fx->dialogs->Clear();
    ASSERT_EQ(MyEventJoinsFrm->EmailList->count(), 2);
    EXPECT_EQ(MyEventJoinsFrm->EmailList->item(1)->text(), "b@x.test");
    // The joins have their own Save: the rows are in wJoins at once, while the event is still open
    // in the editor.
    MyEventJoinsFrm->SaveButton->click();
    ASSERT_TRUE(MyEventFrm->isVisible());
    EXPECT_EQ(Count("select * from wJoins" + key), 2);
    EXPECT_EQ(MyEventFrm->EMemo->toPlainText(), "bring chairs")
        << "the visit to the joins keeps the typing";

    // Removes an address twice, first ended by Cancel and then by Save. Reopening the screen after
    // Cancel must show two addresses again, read from what is stored; only the second round brings
    // wJoins down to one.
    MyEventFrm->JoinsButton->click();
    ASSERT_EQ(MyEventJoinsFrm->EmailList->count(), 2);
    MyEventJoinsFrm->EmailList->setCurrentRow(0);
    MyEventJoinsFrm->DeleteEmailButton->click();
    EXPECT_EQ(MyEventJoinsFrm->EmailList->count(), 1);
    EXPECT_EQ(Count("select * from wJoins" + key), 2) << "\"-\" stores nothing by itself";
    MyEventJoinsFrm->CancelButton->click();
    EXPECT_EQ(Count("select * from wJoins" + key), 2) << "Cancel drops the change";
    MyEventFrm->JoinsButton->click();
    ASSERT_EQ(MyEventJoinsFrm->EmailList->count(), 2);
    MyEventJoinsFrm->EmailList->setCurrentRow(0);
    MyEventJoinsFrm->DeleteEmailButton->click();
    MyEventJoinsFrm->SaveButton->click();
    EXPECT_EQ(Count("select * from wJoins" + key), 1);

    MyEventFrm->SaveBtn->click();
    ASSERT_TRUE(MyEventsFrm->isVisible());
    EXPECT_EQ(Count("select * from wEvents" + key + " and Memo = 'bring chairs'"), 1);
    row = RowOf("Barn Party");
    ASSERT_GE(row, 0);

    MyEventsFrm->MyEventsGrid->ClickRow(row);
    ASSERT_TRUE(MyEventFrm->isVisible());
    // Delete was hidden while the event was new and is offered now that it is stored.
    EXPECT_FALSE(MyEventFrm->DeleteBtn->isHidden());
    EXPECT_EQ(MyEventFrm->EName->text(), "Barn Party");
    MyEventFrm->DeleteBtn->click();
    ASSERT_TRUE(DelMyEventFrm->isVisible());
    EXPECT_EQ(DelMyEventFrm->EName->text(), "Barn Party");
    EXPECT_EQ(DelMyEventFrm->size(), QSize(640, 480));
    DelMyEventFrm->YesBtn->click();
    ASSERT_TRUE(MyEventsFrm->isVisible());
    EXPECT_EQ(RowOf("Barn Party"), -1);
    EXPECT_EQ(Count("select * from wEvents" + key), 0);
    // One join was still stored before the deletion, so a count of 0 shows that the joins go with
    // their event.
    EXPECT_EQ(Count("select * from wJoins" + key), 0);
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

TEST_F(MyEventsScreens, CancelAndBackOnTheDatesPutBackWhatTheEventHad) {
    ShowScreen(screen_names::kMyEventsFrm);
    const std::string key = " where ProducerID = 5 and Association = 'ME' and Event = 1";
    const int row = RowOf("Dana's Practice Runs");
    ASSERT_GE(row, 0);
    MyEventsFrm->MyEventsGrid->ClickRow(row);
    ASSERT_TRUE(MyEventFrm->isVisible());
    // The date as the row holds it, taken before any change; later checks compare with this text.
    const std::string begins = DoruMod->wMyEvent.FieldByName("BDATE").AsString();
    // Cancel and Back must have the same effect, so both run through the same steps on the same
    // open event.
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "Back" : "Cancel");
        MyEventFrm->DateButton->click();
        ASSERT_TRUE(MyEventDateFrm->isVisible());
        MyEventDateFrm->BDate->setFocus();
        // The end lies one day after the beginning, so the pair is valid and would be stored if
        // leaving the screen did not undo it.
        MyEventDateFrm->BDate->setDate(QDate(2031, 3, 4));
        MyEventDateFrm->EndDate->setDate(QDate(2031, 3, 5));
        if (back)
            MyEventDateFrm->BackBtnClick();
        else
            MyEventDateFrm->CancelButton->click();
        ASSERT_TRUE(MyEventFrm->isVisible());
        EXPECT_EQ(DoruMod->wMyEvent.FieldByName("BDATE").AsString(), begins);
        MyEventFrm->DateButton->click();
        EXPECT_EQ(MyEventDateFrm->BDate->date().toString("yyyy-MM-dd").toStdString(), begins)
            << "the controls show the row again";
        // Leaves the dates screen again, so that the next turn, or the Save after the loop, starts
        // from the editor.
        MyEventDateFrm->CancelButton->click();
    }
    // Saves the event after both visits: dates that had survived in the row would be written now
    // and show up in the two counts.
    MyEventFrm->SaveBtn->click();
    ASSERT_TRUE(MyEventsFrm->isVisible());
    EXPECT_EQ(Count("select * from wEvents" + key + " and BDate = '" + begins + "'"), 1);
    EXPECT_EQ(Count("select * from wEvents" + key + " and EDate = date '2031-03-05'"), 0);
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

TEST_F(MyEventsScreens, BadInputAndCancelledDatesPostNothing) {
    ShowScreen(screen_names::kMyEventsFrm);
    // Counts the events of all producers; the number must be the same after the refused saves.
    const int events = Count("select * from wEvents");
    MyEventsFrm->NewBtn->click();
    MyEventFrm->SaveBtn->click();
    EXPECT_EQ(fx->dialogs->LastText(), "Enter an event name.");
    EXPECT_TRUE(MyEventFrm->isVisible()) << "the editor stays for correction";

    // With the name filled in, the next Save gets as far as the amount.
    QTest::keyClicks(MyEventFrm->EName, "Clinic");
    QTest::keyClicks(MyEventFrm->PayWatchAmt, "-5");
    MyEventFrm->SaveBtn->click();
    EXPECT_EQ(fx->dialogs->LastText(), "The amount cannot be negative.");
    // Selecting the old text makes the typing replace it; otherwise the box would hold "-5abc".
    MyEventFrm->PayWatchAmt->selectAll();
    QTest::keyClicks(MyEventFrm->PayWatchAmt, "abc");
    MyEventFrm->SaveBtn->click();
    EXPECT_EQ(fx->dialogs->LastText(), "'abc' is not a valid number");
    EXPECT_TRUE(MyEventFrm->isVisible());
    MyEventFrm->PayWatchAmt->selectAll();
    QTest::keyClicks(MyEventFrm->PayWatchAmt, "12.50");

    MyEventFrm->DateButton->click();
    // Changes the row itself, not the date control, and Cancel must undo that as well. On
    // reopening, the beginning is today's date again and not 1 January 2030.
    DoruMod->wMyEvent.FieldByName("BDATE").SetDate(
        platform::db::Date{std::chrono::year{2030}, std::chrono::month{1}, std::chrono::day{1}});
    MyEventDateFrm->CancelButton->click();
    ASSERT_TRUE(MyEventFrm->isVisible());
    MyEventFrm->DateButton->click();
    EXPECT_EQ(DoruMod->wMyEvent.FieldByName("BDATE").AsDate(), platform::os::Today())
        << "pre-set again while the row is still being inserted";
    // With the beginning set to today, an end in 2000 lies before it and Save must refuse.
    DoruMod->wMyEvent.FieldByName("EDATE").SetDate(
        platform::db::Date{std::chrono::year{2000}, std::chrono::month{1}, std::chrono::day{1}});
    MyEventDateFrm->SaveButton->click();
    EXPECT_EQ(fx->dialogs->LastText(), "The event cannot end before it begins.");
    // Two steps back: from the dates to the editor, then from the editor to the list, which closes
    // the unsaved row.
    MyEventDateFrm->BackBtnClick();
    MyEventFrm->BackBtnClick();
    ASSERT_TRUE(MyEventsFrm->isVisible());
    EXPECT_FALSE(DoruMod->wMyEvent.Active()) << "Back drops what was not saved";
    EXPECT_EQ(Count("select * from wEvents"), events);
}

TEST_F(MyEventsScreens, TheRowJoinMadeReadsAsTheOwnStreamAndOpensNoEditor) {
    ShowScreen(screen_names::kMyEventsFrm);
    const int row = RowOf("Dana Demo");  // demo@'s event 0, made by Join
    ASSERT_GE(row, 0);
    // Panels are fetched by slot and not by row, so the row is scrolled to first and then turned
    // into its slot.
    MyEventsFrm->MyEventsGrid->ScrollTo(row);
    QWidget* panel = MyEventsFrm->MyEventsGrid->Panel(MyEventsFrm->MyEventsGrid->SlotOf(row));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>("ENAME")->text(), "Your own stream (made by Join)");
    EXPECT_FALSE(panel->findChild<QPushButton*>("MyEventBtn")->isEnabled());
    // Clicks the row through the grid, past the disabled button: the click itself must not open
    // the editor either.
    MyEventsFrm->MyEventsGrid->ClickRow(row);
    EXPECT_TRUE(MyEventsFrm->isVisible());
    // The editor may not have been created at all, hence the test for null before asking whether
    // it is visible.
    EXPECT_FALSE(MyEventFrm && MyEventFrm->isVisible()) << "not an event to edit";
}

TEST_F(MyEventsScreens, AProducersRealEventsOfferNoDelete) {
    coretest::SignInAs(2);  // the account behind producer 1 (TBRA)
    ShowScreen(screen_names::kMyEventsFrm);
    ASSERT_GE(DoruMod->wMyEvents.RecordCount(), 1);
    MyEventsFrm->MyEventsGrid->ClickRow(0);
    ASSERT_TRUE(MyEventFrm->isVisible());
    EXPECT_EQ(AppObj->Association, "TBRA");
    // The event is stored, as the own event was when it offered Delete, but it belongs to TBRA and
    // not to the account's own 'ME' events.
    EXPECT_TRUE(MyEventFrm->DeleteBtn->isHidden());
    MyEventFrm->BackBtnClick();
    EXPECT_TRUE(MyEventsFrm->isVisible());
}

}  // namespace
