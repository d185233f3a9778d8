// The account, e-mail-and-password, bank-details and device-information screens driven through
// their widgets on the demo database, signed in as demo@.

#include "client/core/AccountEdits.h"
#include "client/core/BankCheck.h"
#include "client/core/TimingLog.h"
#include "client/screens/account/AccountFrmU.h"
#include "client/screens/account/BankFrmU.h"
#include "client/screens/account/DeviceInfoFrmU.h"
#include "client/screens/account/EmailFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using coretest::kDemoEmail;
using coretest::kDemoPassword;
using logontest::Click;
using logontest::DestroyForm;

namespace {

bool Shown(const QWidget* w) {
    return w != nullptr && w->isVisible();
}

// What the user types at the end of an edit, as keystrokes.
void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, text);
}

void Retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

class AccountScreens : public ::testing::Test {
protected:
    void SetUp() override {
        SetTimingLogSink([this](const std::string& line) { timingLines.push_back(line); });
        fx = std::make_unique<coretest::DataModuleFixture>("accountscreens");
        DoruMod->CVConnected = true;
        ASSERT_TRUE(logontest::SignInToMainScreen());
    }
    void TearDown() override {
        DestroyForm(EmailFrm);
        DestroyForm(BankFrm);
        DestroyForm(AccountFrm);
        DestroyForm(DeviceInfoFrm);
        DestroyForm(MainFrm);
        DestroyForm(LogonFrm);
        fx.reset();
        SetTimingLogSink({});
    }

    std::string Stored(const std::string& column) const {
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        platform::db::Dataset q(other);
        q.SetSQL("select " + column + " from wNames where CustID = 1");
        q.Open();
        return q.FieldAt(0).AsString();
    }

    static void OpenAccount() {
        MainFrm->AccountBtnClick();
        ASSERT_TRUE(Shown(AccountFrm));
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
    std::vector<std::string> timingLines;
};

TEST_F(AccountScreens, AccountSaveAndCancelAppearAtTheFirstTypedChange) {
    OpenAccount();
    EXPECT_EQ(AccountFrm->City->text(), "Amarillo");
    EXPECT_FALSE(Shown(AccountFrm->SaveAcctPanel));

    // Each edit is limited to its column and any typed change shows the panel.
    const struct {
        QLineEdit* edit;
        int width;
    } edits[] = {{AccountFrm->RName, 100},  {AccountFrm->Address, 100}, {AccountFrm->Address2, 100},
                 {AccountFrm->City, 60},    {AccountFrm->State, 30},    {AccountFrm->Zip, 20},
                 {AccountFrm->Country, 60}, {AccountFrm->Phone, 30}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit->objectName().toStdString());
        EXPECT_EQ(e.edit->maxLength(), e.width);
        AccountFrm->ShowNames();
        ASSERT_FALSE(Shown(AccountFrm->SaveAcctPanel));
        Type(e.edit, "x");
        EXPECT_TRUE(Shown(AccountFrm->SaveAcctPanel));
    }

    // Cancel shows the stored values again.
    AccountFrm->ShowNames();
    Retype(AccountFrm->City, "Canyon");
    Click(AccountFrm->CancelAcctBtn);
    EXPECT_EQ(AccountFrm->City->text(), "Amarillo");
    EXPECT_FALSE(Shown(AccountFrm->SaveAcctPanel));
    EXPECT_EQ(Stored("City"), "Amarillo");

    // Save stores it and shows what was stored.
    Retype(AccountFrm->City, "Canyon");
    Click(AccountFrm->SaveAcctBtn);
    EXPECT_EQ(Stored("City"), "Canyon");
    EXPECT_EQ(AppObj->City, "Canyon");
    EXPECT_EQ(AccountFrm->City->text(), "Canyon");
    EXPECT_FALSE(Shown(AccountFrm->SaveAcctPanel));
    EXPECT_TRUE(fx->dialogs->Shown().empty());

    // A refused update: the box says why, the panel and the typed text stay, AppObj as stored.
    fx->Execute("create exception names_refused 'names refused'");
    fx->Execute(
        "create trigger wnames_refuse for wNames before update as begin exception names_refused; "
        "end");
    // An attachment that wrote through the view before sees the table's new trigger only once
    // it attaches again (the client signs in again by itself).
    DoruMod->Corvella.Close();
    DoruMod->Corvella.Open();
    Retype(AccountFrm->City, "Borger");
    Click(AccountFrm->SaveAcctBtn);
    EXPECT_EQ(fx->dialogs->Shown().size(), 1u);
    EXPECT_TRUE(Shown(AccountFrm->SaveAcctPanel));
    EXPECT_EQ(AccountFrm->City->text(), "Borger");
    EXPECT_EQ(AppObj->City, "Canyon");
}

TEST_F(AccountScreens, WaysBetweenTheAccountScreensAndBackToTheMainScreen) {
    OpenAccount();
    Click(AccountFrm->SecurityBtn);
    EXPECT_EQ(AppObj->Path, "AccountFrm");
    ASSERT_TRUE(Shown(EmailFrm));
    EXPECT_FALSE(Shown(AccountFrm));
    EXPECT_EQ(EmailFrm->Caption(), "Change Email & Password");
    Click(EmailFrm->EmailBackBtn);
    EXPECT_TRUE(Shown(AccountFrm));
    EXPECT_FALSE(Shown(EmailFrm));

    Click(AccountFrm->ModifyBankBtn);
    ASSERT_TRUE(Shown(BankFrm));
    EXPECT_EQ(BankFrm->Caption(), "Bank Info");
    Click(BankFrm->BankBackBtn);
    EXPECT_TRUE(Shown(AccountFrm));

    // Back leads to the main screen whatever Path holds, with its menu closed.
    MainFrm->MasterPanel->show();
    Click(AccountFrm->AccountBackBtn);
    EXPECT_FALSE(Shown(AccountFrm));
    EXPECT_TRUE(Shown(MainFrm));
    EXPECT_FALSE(Shown(MainFrm->MasterPanel));
    EXPECT_TRUE(Shown(MainFrm->EventsControl));
}

TEST_F(AccountScreens, EmailScreenNeverShowsThePasswordAndWantsTheCurrentOne) {
    OpenAccount();
    Click(AccountFrm->SecurityBtn);
    EXPECT_EQ(EmailFrm->Email_Fld->text().toStdString(), kDemoEmail);
    EXPECT_TRUE(EmailFrm->Password_Fld->text().isEmpty());
    EXPECT_TRUE(EmailFrm->CurrentPassword_Fld->text().isEmpty());
    EXPECT_EQ(EmailFrm->Password_Fld->echoMode(), QLineEdit::Password);
    EXPECT_EQ(EmailFrm->CurrentPassword_Fld->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Shown(EmailFrm->SaveBtn));

    const std::string hashBefore = Stored("UPassword");
    Type(EmailFrm->Password_Fld, "Fresh-Pass-9");
    EXPECT_TRUE(Shown(EmailFrm->SaveBtn));
    Type(EmailFrm->CurrentPassword_Fld, "not-it");
    Click(EmailFrm->SaveBtn);
    EXPECT_EQ(fx->dialogs->LastText(), kCurrentPasswordWrong);
    EXPECT_EQ(Stored("UPassword"), hashBefore);
    EXPECT_TRUE(Shown(EmailFrm->SaveBtn));

    Retype(EmailFrm->Email_Fld, "Dana@Example.Test");
    Retype(EmailFrm->CurrentPassword_Fld, kDemoPassword);
    Click(EmailFrm->SaveBtn);
    EXPECT_EQ(Stored("EMail"), "dana@example.test");
    EXPECT_NE(Stored("UPassword"), hashBefore);
    EXPECT_EQ(AppObj->Email, "dana@example.test");
    EXPECT_FALSE(Shown(EmailFrm->SaveBtn));
    EXPECT_TRUE(EmailFrm->Password_Fld->text().isEmpty());
    EXPECT_EQ(EmailFrm->Email_Fld->text(), "dana@example.test");

    // The next showing again starts without any password.
    EmailFrm->Hide();
    EmailFrm->Show();
    EXPECT_TRUE(EmailFrm->Password_Fld->text().isEmpty());
    EXPECT_FALSE(Shown(EmailFrm->SaveBtn));
}

TEST_F(AccountScreens, BankScreenMasksTheNumberAndChecksBeforeWriting) {
    OpenAccount();
    Click(AccountFrm->ModifyBankBtn);
    EXPECT_EQ(BankFrm->Account_Number->text(), "****3456");
    EXPECT_EQ(BankFrm->Bank_Route->text(), "000000000");
    EXPECT_FALSE(Shown(BankFrm->SaveBankBtn));

    // Savings alone shows Save; the untouched mask keeps the stored number.
    logontest::ClickCheckBox(BankFrm->SavingsCk);
    EXPECT_TRUE(Shown(BankFrm->SaveBankBtn));
    Click(BankFrm->SaveBankBtn);
    EXPECT_EQ(Stored("Account_Number"), "0000123456");
    EXPECT_EQ(Stored("case when Savings then 'yes' else 'no' end"), "yes");
    EXPECT_FALSE(Shown(BankFrm->SaveBankBtn));

    // An 8-digit route is refused: the box, Save still shown, nothing stored, AppObj unchanged.
    Retype(BankFrm->Bank_Route, "12345678");
    Click(BankFrm->SaveBankBtn);
    EXPECT_EQ(fx->dialogs->LastText(), kBankRouteNot9Digits);
    EXPECT_TRUE(Shown(BankFrm->SaveBankBtn));
    EXPECT_EQ(Stored("Bank_Route"), "000000000");
    EXPECT_EQ(AppObj->Bank_Route, "000000000");

    // Typing into the masked number replaces it.
    Retype(BankFrm->Bank_Route, "123456789");
    Type(BankFrm->Account_Number, "42");
    EXPECT_EQ(BankFrm->Account_Number->text(), "42");
    Click(BankFrm->SaveBankBtn);
    EXPECT_EQ(Stored("Account_Number"), "42");
    EXPECT_EQ(Stored("Bank_Route"), "123456789");
    EXPECT_EQ(BankFrm->Account_Number->text(), "****");  // a short number shows none of its digits
    EXPECT_FALSE(Shown(BankFrm->SaveBankBtn));

    // A keystroke inside the mask is kept and the mask goes.
    fx->Execute("update wNames set Account_Number = '0000123456' where CustID = 1");
    AppObj->Account_Number = "0000123456";
    BankFrm->Hide();
    BankFrm->Show();
    BankFrm->Account_Number->setFocus();
    BankFrm->Account_Number->setCursorPosition(2);
    QTest::keyClicks(BankFrm->Account_Number, "9");
    EXPECT_EQ(BankFrm->Account_Number->text(), "9");
    QTest::keyClicks(BankFrm->Account_Number, "876");
    EXPECT_EQ(BankFrm->Account_Number->text(), "9876");
}

// Back asks before it drops what was typed and not saved; with nothing typed it just goes back.
TEST_F(AccountScreens, BankScreenBackAsksBeforeDroppingTypedData) {
    OpenAccount();
    Click(AccountFrm->ModifyBankBtn);
    fx->dialogs->Clear();
    Click(BankFrm->BankBackBtn);
    EXPECT_TRUE(fx->dialogs->Shown().empty());
    EXPECT_TRUE(Shown(AccountFrm));
    EXPECT_FALSE(Shown(BankFrm));

    Click(AccountFrm->ModifyBankBtn);
    const std::string stored = Stored("Bank_Name");
    Retype(BankFrm->Bank_Name, "Other Bank");
    fx->dialogs->Script({platform::ui::DialogButton::No});
    Click(BankFrm->BankBackBtn);
    EXPECT_EQ(fx->dialogs->LastText(), kDropBankChanges);
    EXPECT_TRUE(Shown(BankFrm));
    EXPECT_EQ(BankFrm->Bank_Name->text(), "Other Bank");

    fx->dialogs->Script({platform::ui::DialogButton::Yes});
    Click(BankFrm->BankBackBtn);
    EXPECT_EQ(fx->dialogs->Shown().size(), 2u);
    EXPECT_FALSE(Shown(BankFrm));
    EXPECT_TRUE(Shown(AccountFrm));
    EXPECT_EQ(Stored("Bank_Name"), stored);
    Click(AccountFrm->ModifyBankBtn);
    EXPECT_EQ(BankFrm->Bank_Name->text().toStdString(), stored);
}

// Each way out of the account screen (Back, Modify Bank Info, Email & Password) asks before it
// drops what was typed and not saved: No keeps the screen and the text, Yes leaves and stores
// nothing.
TEST_F(AccountScreens, AccountScreenAsksBeforeEveryWayOutDropsTypedData) {
    const struct {
        const char* name;
        std::function<QWidget*()> button;
        std::function<bool()> arrived;
    } kWaysOut[] = {
        {"Back", [] { return AccountFrm->AccountBackBtn; }, [] { return Shown(MainFrm); }},
        {"Modify Bank Info", [] { return AccountFrm->ModifyBankBtn; },
         [] { return Shown(BankFrm); }},
        {"Email & Password", [] { return AccountFrm->SecurityBtn; },
         [] { return Shown(EmailFrm); }},
    };
    const std::string stored = Stored("City");
    for (const auto& way : kWaysOut) {
        SCOPED_TRACE(way.name);
        OpenAccount();
        fx->dialogs->Clear();
        Retype(AccountFrm->City, "Elsewhere");
        fx->dialogs->Script({platform::ui::DialogButton::No});
        Click(way.button());
        EXPECT_EQ(fx->dialogs->LastText(), kDropAccountChanges);
        EXPECT_TRUE(Shown(AccountFrm));
        EXPECT_EQ(AccountFrm->City->text(), "Elsewhere");

        fx->dialogs->Script({platform::ui::DialogButton::Yes});
        Click(way.button());
        EXPECT_EQ(fx->dialogs->Shown().size(), 2u);
        EXPECT_FALSE(Shown(AccountFrm));
        EXPECT_TRUE(way.arrived());
        EXPECT_EQ(Stored("City"), stored);
    }
    // Nothing typed: no question.
    OpenAccount();
    fx->dialogs->Clear();
    Click(AccountFrm->ModifyBankBtn);
    EXPECT_TRUE(fx->dialogs->Shown().empty());
    EXPECT_TRUE(Shown(BankFrm));
}

TEST_F(AccountScreens, DeviceInfoAddsABlockOnEveryShowingAndIsRestoredNextTime) {
    MainFrm->AboutDeviceBtnClick();
    ASSERT_TRUE(Shown(DeviceInfoFrm));
    // What runs: the platform and the running version, the same as the lines below.
    EXPECT_EQ(DeviceInfoFrm->Label1->text(), "Linux Desktop");
    ASSERT_EQ(AppObj->AppVersion, "100129");
    EXPECT_EQ(DeviceInfoFrm->Label2->text(), "Version 1.0.129");
    EXPECT_EQ(AppObj->CurrentScreen, "DeviceInfoFrm");
    EXPECT_EQ(std::count_if(timingLines.begin(), timingLines.end(),
                            [](const std::string& l) {
                                return l.find("TDeviceInfoFrm.FormCreate Begin") !=
                                       std::string::npos;
                            }),
              1);
    Click(DeviceInfoFrm->BackBtn);
    EXPECT_TRUE(Shown(MainFrm));
    MainFrm->AboutDeviceBtnClick();

    const QStringList lines = DeviceInfoFrm->Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 8) << DeviceInfoFrm->Memo1->toPlainText()
                                      .toStdString();  // the offscreen platform has a screen
    for (int block = 0; block < 2; ++block) {
        EXPECT_TRUE(lines[block * 4].startsWith("Physical: "));
        EXPECT_TRUE(lines[block * 4 + 1].startsWith("PPI: "));
        EXPECT_EQ(lines[block * 4 + 2].toStdString(), "Version: " + AppObj->AppVersion);
        EXPECT_EQ(lines[block * 4 + 3], "Logical: 800x600");
    }

    // After the update to 100130 the tool bar shows the version that runs now.
    Click(DeviceInfoFrm->BackBtn);
    AppObj->AppVersion = "100130";
    MainFrm->AboutDeviceBtnClick();
    EXPECT_EQ(DeviceInfoFrm->Label2->text(), "Version 1.0.130");

    // Ending the program here: the saved record names the screen for the next start.
    TAppObj restored;
    ASSERT_TRUE(restored.ReadState(AppObj->SaveState()));
    EXPECT_EQ(restored.CurrentScreen, "DeviceInfoFrm");
}

}  // namespace
