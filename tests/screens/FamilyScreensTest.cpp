// The family-member and animal lists and editors on a real service database: from the main menu
// and from registration, Update, Cancel, Delete and closing the window, and refused input.

#include "client/core/ScreenNames.h"
#include "client/core/TimingLog.h"
#include "client/screens/Navigator.h"
#include "client/screens/account/AnimalFrmU.h"
#include "client/screens/account/AnimalsFrmU.h"
#include "client/screens/account/ChildFrmU.h"
#include "client/screens/account/ChildrenFrmU.h"
#include "client/screens/event/RegistrationFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/BindNavigator.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/LayoutGrid.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using logontest::DestroyForm;
using platform::ui::NavButton;

namespace {

// Drives the two account lists and their record editors through their own buttons, then compares
// the screens, the questions asked and the database rows. One database serves the whole suite, and
// each test adds an account of its own with two family members and two animals, so counts by
// account are not disturbed by earlier tests. Pairs describes both lists with their editors, and
// most tests run the same steps over each. The usual path is to show a list, open its editor by an
// insert or a row click, type, leave, and look at the list and the table. Shown treats a form not
// yet created as not shown.
bool Shown(const platform::ui::Form* form) {
    return form != nullptr && form->isVisible();
}

// Replaces the edit's text as typing would.
void Type(QLineEdit* edit, const QString& text) {
    // With everything selected, the first key replaces the old text. Key events also go through
    // the edit's input handling and emit textEdited, which setText does not.
    edit->selectAll();
    // keyClicks sends no key for an empty text, so the selection has to be cleared by Delete.
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, text);
    }
}

class FamilyScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The silent sink is in place before the fixture is built and is replaced only after the
        // fixture is gone, so what either step logs is swallowed.
        SetTimingLogSink([](const std::string&) {});
        fx = std::make_unique<coretest::DataModuleFixture>("family");
    }
    static void TearDownTestSuite() {
        fx.reset();
        SetTimingLogSink({});
    }

    void SetUp() override {
        fx->dialogs->Clear();
        DoruMod->CVConnected = true;
        // Accounts of earlier tests stay in the shared database, so the number must be new each
        // time: the first test gets 701, the next 702. The e-mail address is built from it and is
        // therefore unique too.
        custID_ = 700 + ++lastAccount_;
        const std::string id = std::to_string(custID_);
        fx->AddAccount(custID_, "f" + id + "@tavrolan.test", "Fay Family");
        // Both names come after "Aaron Newcomer" in the alphabet; the menu test relies on that
        // when it expects the new name in the first slot.
        fx->Execute("insert into wChildren (CUSTID, RNAME) values (" + id + ", 'Mia Family')");
        fx->Execute("insert into wChildren (CUSTID, RNAME) values (" + id + ", 'Theo Family')");
        // The orders 5 and 7 leave room in front: an animal entered with order 0 has to come
        // before both.
        fx->Execute("insert into wHorses (CUSTID, HORSE, HORDER) values (" + id + ", 'Blaze', 5)");
        fx->Execute("insert into wHorses (CUSTID, HORSE, HORDER) values (" + id + ", 'Comet', 7)");
        coretest::SignInAs("f" + id + "@tavrolan.test", coretest::kDemoPassword);
        AppObj->RName = "Fay Family";
        AppObj->Path = screen_names::kMainFrm;
    }

    void TearDown() override {
        // The form pointers are globals, so a form left over here would carry its state into the
        // next test. Not every test makes each of these forms; the registration form, for one, is
        // created in a single test.
        DestroyForm(ChildFrm);
        DestroyForm(AnimalFrm);
        DestroyForm(ChildrenFrm);
        DestroyForm(AnimalsFrm);
        DestroyForm(RegistrationFrm);
        DestroyForm(MainFrm);
        DestroyForm(LogonFrm);
    }

    std::string Account() const { return std::to_string(custID_); }
    // Counts only this test's account. The condition is pasted into the statement after "and",
    // which is why the default is a condition that is true for every row; a quote inside a value
    // would have to be doubled by the caller.
    int Rows(const std::string& table, const std::string& condition = "1 = 1") const {
        return fx->CountRows("select * from " + table + " where CUSTID = " + Account() + " and " +
                             condition);
    }

    // What one list and its editor are, so that each behaviour is checked on both.
    struct Pair {
        const char* name;
        // The screen name that ShowScreen takes, not the form itself.
        const char* list;
        const char* table;
        // The column that the name edit is stored in.
        const char* nameColumn;
        // Functions rather than pointers, because the global form pointers may still be unset when
        // Pairs is called. Each call reads the pointer as it is at that moment, after ShowScreen.
        std::function<TAccountListScreen*()> listForm;
        std::function<TRecordEditorScreen*()> editor;
        std::function<QLineEdit*()> nameEdit;
        const char* panelLabel;  // the panel's name label
    };
    static std::vector<Pair> Pairs() {
        return {
            {"family members", screen_names::kChildrenFrm, "wChildren", "RNAME",
             [] { return ChildrenFrm; }, [] { return ChildFrm; }, [] { return ChildFrm->Edit1; },
             "Label2"},
            {"animals", screen_names::kAnimalsFrm, "wHorses", "HORSE", [] { return AnimalsFrm; },
             [] { return AnimalFrm; }, [] { return AnimalFrm->Edit1; }, "NameLabel"},
        };
    }

    static QString PanelText(TAccountListScreen* list, int slot, const char* label) {
        // Reads what the list displays, which can differ from what the table holds. The slot
        // counts from 0 and needs a panel with a label of that object name.
        return list->wwLayoutGrid1->Panel(slot)->findChild<QLabel*>(label)->text();
    }

    // The navigator's buttons follow the dataset once the events have run.
    static void Insert(TAccountListScreen* list) {
        // click() does nothing on a disabled button, so without this the insert could be lost and
        // the editor would not open.
        platform::ui::Application::ProcessMessages();
        list->Navigator->Button(NavButton::Insert)->click();
    }

    static std::unique_ptr<coretest::DataModuleFixture> fx;
    // Static because gtest builds a new fixture object for each test; a plain member would start
    // at 0 again and give the same account number twice.
    static int lastAccount_;
    int custID_ = 0;
};

std::unique_ptr<coretest::DataModuleFixture> FamilyScreens::fx;
int FamilyScreens::lastAccount_ = 0;

TEST_F(FamilyScreens, FromTheMenuInsertAndUpdateListTheNewRowInOrderAndBackGoesToTheMainScreen) {
    platform::ui::CreateForm(LogonFrm);
    for (const Pair& p : Pairs()) {
        SCOPED_TRACE(p.name);
        ShowScreen(p.list);
        TAccountListScreen* list = p.listForm();
        ASSERT_TRUE(Shown(list));
        // RowCount is the number of slots the grid lays out, not of records: the account has two
        // records of either kind, yet ten and eight slots are expected.
        EXPECT_EQ(list->wwLayoutGrid1->RowCount(), std::string(p.list) == "ChildrenFrm" ? 10 : 8);
        Insert(list);
        ASSERT_TRUE(Shown(p.editor())) << fx->dialogs->LastText() << " enabled "
                                       << list->Navigator->Button(NavButton::Insert)->isEnabled();
        EXPECT_FALSE(Shown(list));
        // The order and the check box are entered for the animal only; their stored values are
        // checked after the loop.
        if (p.editor() == AnimalFrm) {
            Type(AnimalFrm->Edit2, "0");  // before every other animal
            AnimalFrm->CheckBox1->click();
        }
        Type(p.nameEdit(), "Aaron Newcomer");
        p.editor()->UpdateButton->click();

        EXPECT_FALSE(Shown(p.editor()));
        ASSERT_TRUE(Shown(list));
        // The newcomer was added last but must be listed first, the family member by name and the
        // animal by its order 0.
        EXPECT_EQ(PanelText(list, 0, p.panelLabel), "Aaron Newcomer");
        EXPECT_EQ(Rows(p.table, std::string(p.nameColumn) + " = 'Aaron Newcomer'"), 1);
        EXPECT_TRUE(fx->dialogs->Texts().empty());

        list->BackBtn->click();
        EXPECT_FALSE(Shown(list));
        EXPECT_TRUE(Shown(MainFrm));
        // Hidden again so that the next round's check of the main screen proves its own Back
        // click.
        MainFrm->Hide();
    }
    // One row must carry everything typed above: the name, the order 0 and the clicked box.
    EXPECT_EQ(Rows("wHorses", "HORSE = 'Aaron Newcomer' and HORDER = 0 and GORIGHT"), 1);
    ShowScreen(screen_names::kAnimalsFrm);
    EXPECT_TRUE(
        AnimalsFrm->wwLayoutGrid1->Panel(0)->findChild<QCheckBox*>("CheckBox1")->isChecked());
    // In the list the box only displays the stored value; it is changed in the editor.
    EXPECT_FALSE(
        AnimalsFrm->wwLayoutGrid1->Panel(0)->findChild<QCheckBox*>("CheckBox1")->isEnabled());
    EXPECT_FALSE(AnimalsFrm->Button2->isVisible());
}

TEST_F(FamilyScreens, CancelBackAndClosingTheWindowReturnToTheListAndStoreNothing) {
    struct Exit {
        const char* name;
        // Takes the editor as an argument, so one way out serves both kinds of editor.
        std::function<void(TRecordEditorScreen*)> leave;
    };
    const std::vector<Exit> exits = {
        {"Cancel", [](TRecordEditorScreen* e) { e->CancelButton->click(); }},
        {"Back", [](TRecordEditorScreen* e) { e->BackBtn->click(); }},
        {"window closed", [](TRecordEditorScreen* e) { e->close(); }},
    };
    for (const Pair& p : Pairs()) {
        for (const Exit& exit : exits) {
            SCOPED_TRACE(std::string(p.name) + ", " + exit.name);
            ShowScreen(p.list);
            TAccountListScreen* list = p.listForm();
            // Counted afresh for each way out, so that a row stored by one of them is noticed in
            // that very round.
            const int before = Rows(p.table);
            Insert(list);
            Type(p.nameEdit(), "Never Stored");
            exit.leave(p.editor());
            EXPECT_FALSE(Shown(p.editor()));
            ASSERT_TRUE(Shown(list));
            EXPECT_EQ(Rows(p.table), before);
            // Rows count from 0, so the account's two are 0 and 1, and -1 for row 2 means that the
            // abandoned insert left no line behind.
            EXPECT_EQ(list->wwLayoutGrid1->SlotOf(2), -1) << "no third row is listed";

            // A change of an existing row is dropped the same way.
            list->wwLayoutGrid1->ClickRow(0);
            ASSERT_TRUE(Shown(p.editor()));
            // Read from the editor before typing, to compare with the list after the change is
            // dropped.
            const QString stored = p.nameEdit()->text();
            Type(p.nameEdit(), "Renamed");
            exit.leave(p.editor());
            ASSERT_TRUE(Shown(list));
            EXPECT_EQ(PanelText(list, 0, p.panelLabel), stored);
            EXPECT_EQ(Rows(p.table, std::string(p.nameColumn) + " = 'Renamed'"), 0);
            list->Hide();
        }
    }
    // Cancel and Back asked before they dropped the typing (twice each per editor).
    for (const std::string& text : fx->dialogs->Texts()) EXPECT_EQ(text, "Discard your changes?");
    EXPECT_EQ(fx->dialogs->Texts().size(), 8u);
}

TEST_F(FamilyScreens, TypedChangesAreDroppedOnlyWhenTheUserSaysSo) {
    for (const Pair& p : Pairs()) {
        SCOPED_TRACE(p.name);
        ShowScreen(p.list);
        TAccountListScreen* list = p.listForm();
        list->wwLayoutGrid1->ClickRow(0);
        ASSERT_TRUE(Shown(p.editor()));
        const QString stored = p.nameEdit()->text();

        // Nothing typed: Cancel leaves without a question.
        fx->dialogs->Clear();
        // The row was only opened and its name read, so there is no change to ask about.
        p.editor()->CancelButton->click();
        ASSERT_TRUE(Shown(list));
        EXPECT_TRUE(fx->dialogs->Texts().empty());

        // A click on the tool bar beside Back is no way out.
        list->wwLayoutGrid1->ClickRow(0);
        Type(p.nameEdit(), "Half Typed");
        QWidget* bar = p.editor()->BackBtn->parentWidget();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
        EXPECT_TRUE(Shown(p.editor()));
        EXPECT_EQ(p.nameEdit()->text(), "Half Typed");

        // Declined, the editor stays with the typing; agreed, it is dropped.
        for (const platform::ui::DialogButton answer :
             {platform::ui::DialogButton::No, platform::ui::DialogButton::Yes}) {
            // One answer for the one question that follows. No has to come first: it leaves the
            // editor open with its typing, which the Yes of the second round then drops.
            fx->dialogs->Script({answer});
            p.editor()->BackBtn->click();
            EXPECT_EQ(fx->dialogs->LastText(), "Discard your changes?");
            EXPECT_EQ(Shown(p.editor()), answer == platform::ui::DialogButton::No);
        }
        ASSERT_TRUE(Shown(list));
        EXPECT_EQ(PanelText(list, 0, p.panelLabel), stored);
        // The list could show the old name while the table holds the new one, so the table is
        // checked as well.
        EXPECT_EQ(Rows(p.table, std::string(p.nameColumn) + " = 'Half Typed'"), 0);
        list->Hide();
    }
}

TEST_F(FamilyScreens, DeleteRemovesThePostedRowAndNothingForANewOne) {
    for (const Pair& p : Pairs()) {
        SCOPED_TRACE(p.name);
        fx->dialogs->Clear();
        ShowScreen(p.list);
        TAccountListScreen* list = p.listForm();
        const int before = Rows(p.table);
        Insert(list);
        Type(p.nameEdit(), "Not Posted");
        // The new record was never posted, so Delete only abandons it and the count stays as it
        // was.
        p.editor()->DeleteButton->click();
        ASSERT_TRUE(Shown(list));
        EXPECT_EQ(Rows(p.table), before);

        EXPECT_TRUE(fx->dialogs->Texts().empty()) << "nothing stored: nothing to ask";

        list->wwLayoutGrid1->ClickRow(1);
        // The name is kept before the deletion, to prove afterwards that this row went and not its
        // neighbour.
        const QString second = p.nameEdit()->text();
        fx->dialogs->Script({platform::ui::DialogButton::No});
        p.editor()->DeleteButton->click();
        EXPECT_EQ(fx->dialogs->LastText(), std::string(p.name) == "animals"
                                               ? "Delete this animal?"
                                               : "Delete this family member?");
        EXPECT_TRUE(Shown(p.editor())) << "declined";
        EXPECT_EQ(Rows(p.table), before);
        fx->dialogs->Script({platform::ui::DialogButton::Yes});
        p.editor()->DeleteButton->click();
        ASSERT_TRUE(Shown(list));
        // From two rows to one: the name is gone from the table, and row 1 no longer has a slot.
        EXPECT_EQ(Rows(p.table), before - 1);
        EXPECT_EQ(Rows(p.table, std::string(p.nameColumn) + " = '" + second.toStdString() + "'"),
                  0);
        EXPECT_EQ(list->wwLayoutGrid1->SlotOf(1), -1);
        list->Hide();
    }
}

TEST_F(FamilyScreens, RefusedInputPostsNothingSaysWhyAndKeepsTheEditor) {
    struct Case {
        const char* name;
        // Types the bad value into the open editor, after the valid name, so that the value alone
        // can be the cause of the refusal.
        std::function<void()> enter;
        const char* table;
        const char* why;
    };
    // The edit takes all ten digits, and the refusal comes on Update. 1234567890 would still fit a
    // 32-bit integer, so it is the number of digits that is refused, not an overflow.
    const Case cases[] = {
        {"an order of ten digits", [] { Type(AnimalFrm->Edit2, "1234567890"); }, "wHorses",
         "at most 9 digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx->dialogs->Clear();
        ShowScreen(screen_names::kAnimalsFrm);
        const int before = Rows(c.table);
        Insert(AnimalsFrm);
        Type(AnimalFrm->Edit1, "Refused");
        c.enter();
        AnimalFrm->UpdateButton->click();
        EXPECT_TRUE(Shown(AnimalFrm));
        EXPECT_NE(fx->dialogs->LastText().find(c.why), std::string::npos)
            << fx->dialogs->LastText();
        EXPECT_EQ(Rows(c.table), before);
        // The editor is still open with the refused typing; leaving it must not store the row
        // either.
        AnimalFrm->CancelButton->click();
        EXPECT_EQ(Rows(c.table), before);
    }
    // A blank name would list as an empty, clickable line: refused on insert and on change.
    for (const Pair& p : Pairs()) {
        // Three blanks must count as no name, just like an empty edit.
        for (const char* blank : {"", "   "}) {
            SCOPED_TRACE(std::string(p.name) + ", name '" + blank + "'");
            fx->dialogs->Clear();
            ShowScreen(p.list);
            TAccountListScreen* list = p.listForm();
            const int before = Rows(p.table);
            Insert(list);
            Type(p.nameEdit(), blank);
            p.editor()->UpdateButton->click();
            EXPECT_TRUE(Shown(p.editor()));
            EXPECT_EQ(fx->dialogs->LastText(), p.name == std::string("animals")
                                                   ? "Enter the animal's name."
                                                   : "Enter the family member's name.");
            EXPECT_EQ(Rows(p.table), before);
            // Leaves the refused insert, so that the second half starts from the list and an
            // existing row.
            p.editor()->CancelButton->click();

            list->wwLayoutGrid1->ClickRow(0);
            const QString stored = p.nameEdit()->text();
            Type(p.nameEdit(), blank);
            // Cleared once more, because a message left from the insert above would satisfy the
            // check for a non-empty text below.
            fx->dialogs->Clear();
            p.editor()->UpdateButton->click();
            EXPECT_TRUE(Shown(p.editor()));
            EXPECT_FALSE(fx->dialogs->LastText().empty());
            // The old name is still in the table once, so the blank did not overwrite it.
            EXPECT_EQ(
                Rows(p.table, std::string(p.nameColumn) + " = '" + stored.toStdString() + "'"), 1);
            p.editor()->CancelButton->click();
            list->Hide();
        }
    }
    // The name edits take no more than their columns hold.
    ShowScreen(screen_names::kChildrenFrm);
    Insert(ChildrenFrm);
    EXPECT_EQ(ChildFrm->Edit1->maxLength(), 100);
    // AnimalFrm is not the open editor here; it exists because the loops above opened it, so this
    // check has to stay after them.
    EXPECT_EQ(AnimalFrm->Edit1->maxLength(), 60);
    // Only digits are typed into the order.
    ChildFrm->CancelButton->click();
    ShowScreen(screen_names::kAnimalsFrm);
    Insert(AnimalsFrm);
    // The x is refused as it is typed while the digits around it are kept, which leaves 42. This
    // depends on Type sending single keys.
    Type(AnimalFrm->Edit2, "4x2");
    EXPECT_EQ(AnimalFrm->Edit2->text(), "42");
    AnimalFrm->CancelButton->click();
}

TEST_F(FamilyScreens, FromRegistrationAnInsertReturnsThereAndTheNewEntryIsOffered) {
    AppObj->ProducerID = 1;
    AppObj->Association = "TBRA";
    AppObj->Event = 1;
    // The three fields above say which event is meant, so they are set before it is fetched and
    // before the registration form opens.
    ASSERT_TRUE(AppObj->GetEvent());
    platform::ui::CreateForm(RegistrationFrm)->Show();

    RegistrationFrm->AddCritterBtnClick();
    ASSERT_TRUE(Shown(AnimalsFrm));
    Insert(AnimalsFrm);
    Type(AnimalFrm->Edit2, "3");
    Type(AnimalFrm->Edit1, "Aurora");
    AnimalFrm->UpdateButton->click();
    // Unlike an insert from the menu, this one skips the list and goes straight back to
    // registration.
    EXPECT_FALSE(Shown(AnimalsFrm));
    EXPECT_FALSE(Shown(AnimalFrm));
    ASSERT_TRUE(Shown(RegistrationFrm));
    // The marks of the trip from registration must be cleared when it ends, since the same list
    // form is also used from the menu.
    EXPECT_FALSE(AnimalsFrm->bRegistration);
    EXPECT_FALSE(AnimalsFrm->bSentToChild);
    // The handler is called directly, in place of moving the focus into the combo; the new animal
    // must be among the entries afterwards. findText gives -1 for a text that is not there.
    RegistrationFrm->AnimalsComboEnter();
    EXPECT_NE(RegistrationFrm->AnimalsCombo->findText("Aurora"), -1);

    // Editing an existing row from registration shows the list again; Back returns to registration.
    RegistrationFrm->AddNameBtnClick();
    ASSERT_TRUE(Shown(ChildrenFrm));
    ChildrenFrm->wwLayoutGrid1->ClickRow(0);
    Type(ChildFrm->Edit1, "Mia Renamed");
    ChildFrm->UpdateButton->click();
    ASSERT_TRUE(Shown(ChildrenFrm));
    EXPECT_FALSE(Shown(RegistrationFrm));
    ChildrenFrm->BackBtn->click();
    ASSERT_TRUE(Shown(RegistrationFrm));
    // The changed name has to be offered too, not only a newly inserted one.
    RegistrationFrm->NamesComboEnter();
    EXPECT_NE(RegistrationFrm->NamesCombo->findText("Mia Renamed"), -1);

    // Cancel after an insert from registration also returns there.
    RegistrationFrm->AddNameBtnClick();
    Insert(ChildrenFrm);
    ChildFrm->CancelButton->click();
    EXPECT_TRUE(Shown(RegistrationFrm));
    // The list must not stay open behind the registration form when the insert is abandoned.
    EXPECT_FALSE(Shown(ChildrenFrm));
}

}  // namespace
