// The memberships list and its editor on the demo database, signed in as demo@ (one TBRA
// membership): inserting, editing, cancelling and deleting through the screens.

#include "client/core/TimingLog.h"
#include "client/screens/account/MembershipFrmU.h"
#include "client/screens/account/MembershipsFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "platform/ui/Application.h"
#include "platform/ui/BindNavigator.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/LayoutGrid.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

using logontest::Click;
using logontest::DestroyForm;

namespace {

// Accepts a null pointer, because a form may not have been created yet when a test asks about it.
// This function takes a widget and reports; it opens nothing.
bool Shown(const QWidget* w) {
    return w != nullptr && w->isVisible();
}

// The selected old text is replaced by the first key typed. No Return is sent, so the edit is left
// open and the button pressed next has to take the text over.
void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Each test starts on the memberships list, reached through the main screen as a user would, with
// a single TBRA row.
class MembershipScreens : public ::testing::Test {
protected:
    void SetUp() override {
        // The terminated flag belongs to the whole process, so it is cleared before and after a
        // test; otherwise one test that closes the application would affect the next.
        platform::ui::Application::ResetTerminatedForTesting();
        SetTimingLogSink([](const std::string&) {});
        fx = std::make_unique<coretest::DataModuleFixture>("memberships");
        DoruMod->CVConnected = true;
        ASSERT_TRUE(logontest::SignInToMainScreen());
        MainFrm->MembershipsBtnClick();
        ASSERT_TRUE(Shown(MembershipsFrm));
    }
    void TearDown() override {
        // Destroys the forms in the reverse of the order in which they were opened, from the
        // editor back to the logon form, and the data module after them.
        DestroyForm(MembershipFrm);
        DestroyForm(MembershipsFrm);
        DestroyForm(MainFrm);
        DestroyForm(LogonFrm);
        fx.reset();
        // Lets events that are still pending run before the flag is cleared, so that they cannot
        // set it again for the next test.
        platform::ui::Application::ProcessMessages();
        platform::ui::Application::ResetTerminatedForTesting();
        SetTimingLogSink({});
    }

    // The associations the list's panels show, top to bottom.
    static std::vector<std::string> Listed() {
        std::vector<std::string> shown;
        platform::ui::TLayoutGrid* grid = MembershipsFrm->wwLayoutGrid1;
        for (int slot = 0; slot < grid->SlotCount(); ++slot) {
            // The grid has a fixed number of panels and hides those without a row. With one
            // membership and 5 slots, 4 panels are skipped and the result has one entry.
            if (grid->Panel(slot)->isHidden()) continue;
            shown.push_back(
                grid->Panel(slot)->findChild<QLabel*>("AssociationLabel")->text().toStdString());
        }
        return shown;
    }

    // Goes through the insert button and the editor, and expects Update to lead back to the list.
    static void InsertOne(const char* association, const char* member) {
        MembershipsFrm->MembersNav->Click(platform::ui::NavButton::Insert);
        ASSERT_TRUE(Shown(MembershipFrm));
        Type(MembershipFrm->Edit1, association);
        Type(MembershipFrm->Edit4, member);
        Click(MembershipFrm->UpdateButton);
        ASSERT_TRUE(Shown(MembershipsFrm));
    }

    // A condition passed in replaces the default one, so it must name CUSTID itself if the count
    // is to stay within the account.
    int Rows(const std::string& where = "CUSTID = 1") const {
        return fx->CountRows("select * from wMembers where " + where);
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
};

TEST_F(MembershipScreens, NewMembershipsAppearInAssociationOrder) {
    EXPECT_EQ(MembershipsFrm->wwLayoutGrid1->SlotCount(), 5);
    EXPECT_EQ(MembershipsFrm->wwLayoutGrid1->PanelHeight(), 41);
    ASSERT_NE(MembershipsFrm->MembersNav->Button(platform::ui::NavButton::Insert), nullptr);
    EXPECT_EQ(MembershipsFrm->MembersNav->Button(platform::ui::NavButton::Delete), nullptr);
    EXPECT_EQ(Listed(), std::vector<std::string>{"TBRA"});

    // Inserted in an order that is neither the sorted one nor its reverse once TBRA is counted, so
    // the list must be sorting by association.
    InsertOne("PYSL", "PYSL-12");
    InsertOne("HDS", "HDS-3");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"HDS", "PYSL", "TBRA"}));
    EXPECT_EQ(Rows("CUSTID = 1 and ASSOCIATION = 'HDS' and MEMBER = 'HDS-3'"), 1);
    EXPECT_TRUE(MembershipFrm->Edit5->isHidden());
    EXPECT_TRUE(MembershipFrm->AssociationCombo->isHidden());
    EXPECT_EQ(MembershipFrm->AssociationCombo->count(), 3);  // the association list feeds it

    // A panel opens its row; a change posts with Update.
    MembershipsFrm->wwLayoutGrid1->ClickRow(2);
    ASSERT_TRUE(Shown(MembershipFrm));
    EXPECT_EQ(MembershipFrm->Edit1->text(), "TBRA");
    EXPECT_EQ(MembershipFrm->Edit2->text(), "TX");
    Type(MembershipFrm->Edit3, "4");
    Click(MembershipFrm->UpdateButton);
    // Counts across accounts, as the condition has no CUSTID: exactly one TBRA row may hold the
    // new district.
    EXPECT_EQ(Rows("ASSOCIATION = 'TBRA' and DISTRICT = '4'"), 1);

    // Back of the list: the main screen with its menu closed.
    MainFrm->MasterPanel->show();
    // The menu panel was opened just before, so that finding it closed afterwards is the work of
    // Back.
    Click(MembershipsFrm->BackBtn);
    EXPECT_TRUE(Shown(MainFrm));
    EXPECT_FALSE(Shown(MainFrm->MasterPanel));
    EXPECT_TRUE(Shown(MainFrm->EventsControl));
}

TEST_F(MembershipScreens, CancelBackToolBarAndWindowCloseReturnWithoutPosting) {
    // Ways to leave the editor without Update. The lambdas read MembershipFrm when they run, since
    // the editor has not been opened yet at this point.
    const std::vector<std::function<void()>> ways = {
        [] { Click(MembershipFrm->CancelButton); },
        [] { Click(MembershipFrm->BackBtn); },
        [] {
            QTest::mouseClick(MembershipFrm->findChild<QWidget*>("ToolBar1"), Qt::LeftButton, {},
                              QPoint(200, 10));
        },
        [] { MembershipFrm->close(); },
        [] { Click(MembershipFrm->DeleteButton); },  // a row never posted: nothing to delete
    };
    // Counts the whole table, so a row posted under a wrong account would be noticed too.
    const int before = fx->CountRows("select * from wMembers");
    for (size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        MembershipsFrm->MembersNav->Click(platform::ui::NavButton::Insert);
        ASSERT_TRUE(Shown(MembershipFrm));
        // Gives the new row some content, so that there is something that could be posted by
        // mistake.
        Type(MembershipFrm->Edit1, "HDS");
        Type(MembershipFrm->Edit2, "KS");
        ways[i]();
        EXPECT_FALSE(Shown(MembershipFrm));
        EXPECT_TRUE(Shown(MembershipsFrm));
        EXPECT_EQ(fx->CountRows("select * from wMembers"), before);
        EXPECT_EQ(Listed(), std::vector<std::string>{"TBRA"});
    }
    // Closing the editor's window must not end the application, and none of the ways may ask the
    // user anything.
    EXPECT_FALSE(platform::ui::Application::Terminated());
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

TEST_F(MembershipScreens, DeleteRemovesTheAccountsRowAndReturnsToTheList) {
    // Slot 0 holds the account's one membership, so after deleting it both the table and the list
    // must be empty for this account.
    MembershipsFrm->wwLayoutGrid1->ClickRow(0);
    ASSERT_TRUE(Shown(MembershipFrm));
    Click(MembershipFrm->DeleteButton);
    EXPECT_TRUE(Shown(MembershipsFrm));
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(Listed().empty());
}

}  // namespace
