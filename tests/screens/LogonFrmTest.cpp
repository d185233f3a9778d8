// The sign-in and new-account screen on a real database with the demo accounts, driven through
// real key and mouse events offscreen.

#include "tests/support/client/LogonFixture.h"

#include "client/shell/StartUp.h"
#include "platform/db/Dataset.h"
#include "platform/os/PasswordHash.h"
#include "tests/support/TcpProxy.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>

#include <optional>

using coretest::kDemoEmail;
using coretest::kDemoPassword;
using logontest::Activate;
using logontest::Click;
using logontest::PressKey;
using logontest::RunUntil;
using logontest::TypeText;

namespace {

// These texts are compared whole, so a changed word or mark in the program's messages fails the
// tests that use them.
const std::string kUnableToConnect =
    "Unable to connect to the Tavrolan server, app will terminate.";
const std::string kEmailInUse = "Email already exists, please sign-in!";
const std::string kEulaMissing = "Please check the EULA agreement.";
const std::string kRequired = "Required fields not filled out.";

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// Adds nothing to the shared fixture, it just gives the suite its name. The fx and timingLines
// used in the tests come from the base class.
class Logon : public logontest::LogonFormTest {};

// --- first showing --------------------------------------------------------------------------

TEST_F(Logon, FirstShowingChoosesThePageFromTheStoredEmailAndSignsInOnlyWhenAsked) {
    enum class Page { SignIn, NewAccount };
    struct Case {
        const char* name;
        std::string email, password;
        bool stay;
        Page page;
        bool signedIn;  // the automatic sign-in succeeded and the timer runs
    };
    // The automatic sign-in needs three things at once: an e-mail with an account, its current
    // password and the wish to stay signed in. One row has them all. The too long address has 120
    // + 14 = 134 characters where the edits allow 100, and the bytes C0 AF can never occur in
    // valid UTF-8.
    const Case cases[] = {
        {"nothing stored", "", "", false, Page::NewAccount, false},
        {"e-mail without an account", "nobody@tavrolan.test", kDemoPassword, true, Page::NewAccount,
         false},
        {"account, not staying signed in", kDemoEmail, kDemoPassword, false, Page::SignIn, false},
        {"account, staying signed in", kDemoEmail, kDemoPassword, true, Page::SignIn, true},
        {"account, stored password outdated", kDemoEmail, "changed-since", true, Page::SignIn,
         false},
        // A stored e-mail the column cannot take has no account; no server error box.
        {"stored e-mail too long", std::string(120, 'd') + "@tavrolan.test", kDemoPassword, true,
         Page::NewAccount, false},
        {"stored e-mail not UTF-8", "demo\xC0\xAF@tavrolan.test", kDemoPassword, true,
         Page::NewAccount, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is chosen on the first showing of a form, so each case needs a new one. The
        // sign-in state is reset as well, because a case that signed in leaves it set.
        RecreateLogonForm();
        DoruMod->CVConnected = false;  // a connection is made when needed
        AppObj->LoggedIn = false;
        AppObj->CustID = 0;
        StoreSettings(c.email, c.password, c.stay);
        // Cleared after the preparation, so the counts of exactly one below belong to this showing
        // alone.
        timingLines.clear();

        ASSERT_FALSE(LogonFrm->bInitialized);
        LogonFrm->Show();

        EXPECT_TRUE(LogonFrm->bInitialized);
        EXPECT_TRUE(DoruMod->CVConnected);
        // The log line proves that this showing made the connection. CVConnected alone would not
        // tell who set it.
        EXPECT_EQ(TimingLinesWith("DoruMod.InitCV Begin"), 1);
        EXPECT_EQ(LogonFrm->size(), QSize(800, 600));
        EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
        EXPECT_TRUE(LogonFrm->ForgotBtn->isHidden());
        EXPECT_TRUE(LogonFrm->SigninErrorMsg->isHidden());
        EXPECT_TRUE(LogonFrm->RegisterErrorMsg->isHidden());
        // The stored e-mail chooses the page; it never appears in an edit.
        EXPECT_EQ(Text(LogonFrm->SigninEmail), "");
        EXPECT_EQ(Text(LogonFrm->SigninPassword), "");
        if (c.page == Page::SignIn) {
            EXPECT_EQ(LogonFrm->LoginControl->currentWidget(), LogonFrm->SigninTab);
            // The box repeats the stored choice even when the automatic sign-in failed: with the
            // outdated password it is still ticked.
            EXPECT_EQ(LogonFrm->StayLoggedinCk->isChecked(), c.stay);
            // The focus matters when the user has to type. After an automatic sign-in the screen
            // is about to go away.
            if (!c.signedIn) {
                EXPECT_EQ(LogonFrm->focusWidget(), LogonFrm->SigninEmail);
            }
        } else {
            EXPECT_EQ(LogonFrm->LoginControl->currentWidget(), LogonFrm->RegisterTab);
            // The first showing puts the focus in NameFld. Changing to this page later goes to
            // EmailFld instead, see ChangingThePageFocusesItsFirstEdit.
            EXPECT_EQ(LogonFrm->focusWidget(), LogonFrm->NameFld);
        }
        // The running timer, the LoggedIn flag and a positive CustID must agree: all three after a
        // sign-in, none of them otherwise.
        EXPECT_EQ(LogonFrm->Timer1.Enabled(), c.signedIn);
        EXPECT_EQ(AppObj->LoggedIn, c.signedIn);
        EXPECT_EQ(AppObj->CustID > 0, c.signedIn);
        // The main screen comes from the message loop, never from the show handler itself.
        EXPECT_FALSE(MainFrm->Visible());
        EXPECT_EQ(TimingLinesWith("LogonForm.FormShow Begin"), 1);
        EXPECT_EQ(TimingLinesWith("LogonForm.FormShow End"), 1);
        // Stops the pending change to the main screen, so it cannot happen during a later case.
        LogonFrm->Timer1.SetEnabled(false);
    }
}

TEST_F(Logon, AConnectedDataModuleIsNotConnectedAgain) {
    // With the flag already set, the first showing skips InitCV but still does the rest: it
    // chooses a page and sets bInitialized.
    DoruMod->CVConnected = true;
    LogonFrm->Show();
    EXPECT_TRUE(LogonFrm->bInitialized);
    EXPECT_EQ(TimingLinesWith("DoruMod.InitCV Begin"), 0);
    EXPECT_EQ(LogonFrm->LoginControl->currentWidget(), LogonFrm->RegisterTab);
}

TEST_F(Logon, StayingSignedInShowsTheMainScreenOneSecondLaterAndOnlyOnce) {
    StoreSettings(kDemoEmail, kDemoPassword, true);
    LogonFrm->Show();
    ASSERT_TRUE(LogonFrm->Timer1.Enabled());
    EXPECT_TRUE(LogonFrm->Visible());

    // Runs the message loop, which the timer needs in order to fire. Until then the sign-in screen
    // stays visible, as checked just before.
    ASSERT_TRUE(RunUntil([] { return MainFrm->Visible(); }));
    EXPECT_FALSE(LogonFrm->Visible());
    // The timer switches itself off when it fires. Left running, it would bring up the main screen
    // again after a log-off.
    EXPECT_FALSE(LogonFrm->Timer1.Enabled());
    EXPECT_EQ(AppObj->CurrentScreen, "MainFrm");
    EXPECT_EQ(AppObj->CustID, 1);

    // Back after log-off: no second page choice, connection or automatic sign-in.
    MainFrm->Hide();
    // Sets up a state that a repeated first showing would visibly change: the stored account would
    // bring the sign-in page to the front, the cleared flag would cause a connection and the
    // stored password would sign in.
    LogonFrm->LoginControl->setCurrentWidget(LogonFrm->RegisterTab);
    DoruMod->CVConnected = false;
    AppObj->LoggedIn = false;
    timingLines.clear();
    LogonFrm->Show();
    EXPECT_EQ(LogonFrm->LoginControl->currentWidget(), LogonFrm->RegisterTab);
    EXPECT_FALSE(LogonFrm->Timer1.Enabled());
    EXPECT_FALSE(AppObj->LoggedIn);
    EXPECT_EQ(TimingLinesWith("DoruMod.InitCV Begin"), 0);
    EXPECT_TRUE(LogonFrm->SigninErrorMsg->isHidden());
}

TEST_F(Logon, EveryShowingHidesTheForgotButtonAndTheErrorTexts) {
    LogonFrm->Show();
    // Shown by hand, so the second showing has something to hide. Without this the checks would
    // pass on what the first showing left.
    LogonFrm->ForgotBtn->show();
    LogonFrm->SigninErrorMsg->show();
    LogonFrm->RegisterErrorMsg->show();
    LogonFrm->Hide();
    LogonFrm->Show();
    // isHidden() reads the widget's own flag. It therefore also works for a text on the page that
    // is not in front, where isVisible() would be false in any case.
    EXPECT_TRUE(LogonFrm->ForgotBtn->isHidden());
    EXPECT_TRUE(LogonFrm->SigninErrorMsg->isHidden());
    EXPECT_TRUE(LogonFrm->RegisterErrorMsg->isHidden());
}

// --- sign-in through the keyboard -----------------------------------------------------------

TEST_F(Logon, EnterAndTabMoveToThePasswordEnterMovesToTheButtonAndEnterThereSignsInOnce) {
    LogonFrm->Show();
    // QApplication::focusWidget() gives a widget only while its window is active, so the form must
    // be activated before the focus checks.
    Activate(LogonFrm);
    QTabBar* tabs = LogonFrm->LoginControl->tabBar();
    // Nothing is stored, so the screen opened on the new-account page. A real click on the first
    // tab brings up the sign-in page, and the page change moves the focus to its e-mail edit.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(QApplication::focusWidget(), LogonFrm->SigninEmail);

    TypeText("DEMO@Tavrolan.test");
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), LogonFrm->SigninPassword);
    // Goes back to the e-mail edit, so that Enter is tried from the same place as Tab was. The
    // text typed before must survive both moves.
    LogonFrm->SigninEmail->setFocus(Qt::MouseFocusReason);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), LogonFrm->SigninPassword);
    EXPECT_EQ(Text(LogonFrm->SigninEmail), "DEMO@Tavrolan.test");

    // Watches for clicks of the button itself. Enter on the button is handled as a key, so a click
    // signal on top of it would mean a second sign-in.
    QSignalSpy buttonClicks(LogonFrm->SigninBtn, &QPushButton::clicked);
    TypeText(kDemoPassword);
    // Enter in the password edit goes no further than the button. It takes one more Enter to sign
    // in, so CustID is still 0 here.
    PressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), LogonFrm->SigninBtn);
    EXPECT_TRUE(LogonFrm->Visible()) << "Enter in the password does not sign in";
    EXPECT_EQ(AppObj->CustID, 0);

    PressKey(Qt::Key_Enter);  // the keypad's Enter counts as Enter
    // A second sign-in would have run with the emptied edits and shown the error text.
    EXPECT_EQ(buttonClicks.count(), 0) << "the button must not click on its own as well";
    EXPECT_TRUE(LogonFrm->SigninErrorMsg->isHidden());
    EXPECT_EQ(AppObj->Email, "DEMO@Tavrolan.test");
    EXPECT_EQ(AppObj->CustID, 1);
    EXPECT_FALSE(LogonFrm->Visible());
    EXPECT_TRUE(MainFrm->Visible());
    // A successful sign-in empties both edits, while AppObj keeps the e-mail in the capitals it
    // was typed in.
    EXPECT_EQ(Text(LogonFrm->SigninEmail), "");
    EXPECT_EQ(Text(LogonFrm->SigninPassword), "");
    EXPECT_TRUE(fx->dialogs->Shown().empty());
}

TEST_F(Logon, AFailedSignInShowsItsTextUntilAnEditOrShowPasswordIsTouched) {
    LogonFrm->Show();
    LogonFrm->LoginControl->setCurrentWidget(LogonFrm->SigninTab);
    Activate(LogonFrm);
    LogonFrm->SigninEmail->setText(kDemoEmail);
    LogonFrm->SigninPassword->setText("DEMO2026");  // the password is compared exactly
    LogonFrm->StayLoggedinCk->setChecked(true);

    // The three ways to make the error text go away. The loop causes a new failure before each, so
    // one touch cannot profit from the one before it.
    const std::function<void()> touches[] = {
        [] { Click(LogonFrm->SigninEmail); },
        [] { Click(LogonFrm->SigninPassword); },
        [] { logontest::ClickCheckBox(LogonFrm->ShowPassword); },
    };
    for (const auto& touch : touches) {
        // Nothing is typed again between the rounds: a failure keeps both edits, so the same click
        // fails in the same way each time.
        Click(LogonFrm->SigninBtn);
        EXPECT_FALSE(LogonFrm->SigninErrorMsg->isHidden());
        EXPECT_EQ(LogonFrm->SigninErrorMsg->text().toStdString(), "Incorrect username or password");
        EXPECT_TRUE(LogonFrm->Visible());
        EXPECT_FALSE(MainFrm->Visible());
        EXPECT_EQ(AppObj->CustID, 0);
        EXPECT_EQ(Text(LogonFrm->SigninEmail), kDemoEmail) << "a failure keeps what was typed";
        touch();
        EXPECT_TRUE(LogonFrm->SigninErrorMsg->isHidden());
    }
    // A wrong password is reported on the form itself and not in a message box.
    EXPECT_TRUE(fx->dialogs->Shown().empty());
}

TEST_F(Logon, ShowPasswordUnmasksThePasswordExactlyWhileTicked) {
    LogonFrm->Show();
    EXPECT_EQ(LogonFrm->SigninPassword->echoMode(), QLineEdit::Password);
    // The edit on the new-account page is readable from the start. The tick box is tried on the
    // sign-in edit alone.
    EXPECT_EQ(LogonFrm->PasswordFld->echoMode(), QLineEdit::Normal);
    LogonFrm->ShowPassword->setChecked(true);
    EXPECT_EQ(LogonFrm->SigninPassword->echoMode(), QLineEdit::Normal);
    LogonFrm->ShowPassword->setChecked(false);
    EXPECT_EQ(LogonFrm->SigninPassword->echoMode(), QLineEdit::Password);
}

TEST_F(Logon, ChangingThePageFocusesItsFirstEdit) {
    LogonFrm->Show();
    // QTabWidget reports a change only when the page really differs. The first showing ended on
    // the new-account page, so both calls here are true changes.
    LogonFrm->LoginControl->setCurrentWidget(LogonFrm->SigninTab);
    EXPECT_EQ(LogonFrm->focusWidget(), LogonFrm->SigninEmail);
    LogonFrm->LoginControl->setCurrentWidget(LogonFrm->RegisterTab);
    EXPECT_EQ(LogonFrm->focusWidget(), LogonFrm->EmailFld);
}

TEST_F(Logon, NoPushButtonClicksOnEnterByItself) {
    // Qt makes push buttons in a dialog auto-default, and Enter then clicks them. This screen
    // handles Enter itself, so such a button would act a second time on the same key.
    for (QPushButton* button : LogonFrm->findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->autoDefault());
        EXPECT_FALSE(button->isDefault());
    }
}

// --- new account ----------------------------------------------------------------------------

TEST_F(Logon, RegistrationChecksRunInTheirOrderAndANewAccountKeepsOnlyAPasswordHash) {
    struct Case {
        const char* name;
        bool eula;
        std::string rname, email, password;
        std::optional<std::string> rejection;  // none: the account is created
        std::string storedEmail;               // of a created account
    };
    // The rows show the order of the checks: the agreement, then the required fields, then the
    // e-mail in use. Their own order matters too, because the last row is refused for the account
    // that the row before it created. The name of three blanks counts as filled and is stored as
    // it is, without trimming.
    const Case cases[] = {
        {"agreement first, even with every edit empty", false, "", "", "", kEulaMissing},
        {"agreement first, everything filled", false, "Ann", "ann@tavrolan.test", "pw",
         kEulaMissing},
        {"name empty", true, "", "ann@tavrolan.test", "pw", kRequired},
        {"e-mail empty", true, "Ann", "", "pw", kRequired},
        {"password empty", true, "Ann", "ann@tavrolan.test", "", kRequired},
        {"e-mail in use", true, "Ann", kDemoEmail, "pw", kEmailInUse},
        {"e-mail in use, typed in capitals", true, "Ann", "Demo@Tavrolan.TEST", "pw", kEmailInUse},
        {"a name of blanks is filled", true, "   ", "Blank.Name@Tavrolan.test", "x", std::nullopt,
         "blank.name@tavrolan.test"},
        {"capitals in the e-mail, marks in the password", true, "Ann Example",
         "Ann.New@Tavrolan.TEST", "Pa ss@:/W0rd", std::nullopt, "ann.new@tavrolan.test"},
        {"the new e-mail is in use now", true, "Ann Again", "ann.new@tavrolan.test", "other",
         kEmailInUse},
    };
    LogonFrm->Show();
    // Set to true beforehand, so that a registration which resets the choice would be noticed.
    AppObj->StayLoggedIn = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A created account leaves the main screen up and this one hidden. Both are put back
        // before the next row, and the new showing also hides the error text of the last one.
        MainFrm->Hide();
        LogonFrm->Hide();
        LogonFrm->Show();
        LogonFrm->LoginControl->setCurrentWidget(LogonFrm->RegisterTab);
        LogonFrm->EulaCk->setChecked(c.eula);
        LogonFrm->NameFld->setText(QString::fromStdString(c.rname));
        LogonFrm->EmailFld->setText(QString::fromStdString(c.email));
        LogonFrm->PasswordFld->setText(QString::fromStdString(c.password));
        // Counted anew for each row, since earlier rows may have added accounts. A rejection must
        // leave the number alone and a new account must add exactly one.
        const int accountsBefore = fx->CountRows("select CustID from wNames");

        Click(LogonFrm->RegisterBtn);

        if (c.rejection) {
            EXPECT_FALSE(LogonFrm->RegisterErrorMsg->isHidden());
            EXPECT_EQ(LogonFrm->RegisterErrorMsg->text().toStdString(), *c.rejection);
            EXPECT_TRUE(LogonFrm->Visible());
            EXPECT_FALSE(MainFrm->Visible());
            EXPECT_EQ(fx->CountRows("select CustID from wNames"), accountsBefore);
            EXPECT_EQ(Text(LogonFrm->EmailFld), c.email) << "a rejection keeps what was typed";
            continue;
        }
        const std::string& lowered = c.storedEmail;
        EXPECT_FALSE(LogonFrm->Visible());
        EXPECT_TRUE(MainFrm->Visible());
        EXPECT_EQ(fx->CountRows("select CustID from wNames"), accountsBefore + 1);
        EXPECT_EQ(Text(LogonFrm->NameFld), "");
        EXPECT_EQ(Text(LogonFrm->EmailFld), "");
        EXPECT_EQ(Text(LogonFrm->PasswordFld), "");
        EXPECT_EQ(AppObj->Email, lowered);
        EXPECT_EQ(AppObj->RName, c.rname);
        EXPECT_TRUE(AppObj->StayLoggedIn) << "a new account leaves the choice alone";

        // Reads the row through a connection of its own, so the check does not depend on what the
        // program's session holds.
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        platform::db::Dataset row(other);
        row.SetSQL("select CustID, EMail, RName, UPassword from wNames where EMail = :EMail");
        row.ParamByName("EMail").SetString(lowered);
        row.Open();
        // Stops the test here if there is no such row or more than one, because the field checks
        // below need exactly one.
        ASSERT_EQ(row.RecordCount(), 1);
        EXPECT_EQ(row.FieldByName("CustID").AsInteger(), AppObj->CustID);
        EXPECT_EQ(row.FieldByName("RName").AsString(), c.rname);
        const std::string stored = row.FieldByName("UPassword").AsString();
        // rfind with position 0 looks at the start of the text and nowhere else: it gives 0 when
        // the stored value begins with the prefix and npos when it does not.
        EXPECT_EQ(stored.rfind("pbkdf2_sha256$", 0), 0u) << "the password is kept only as a hash";
        // Hashes cannot be compared with the typed text directly. Verifying it also shows that the
        // blank and the marks in "Pa ss@:/W0rd" went into the hash unchanged.
        EXPECT_TRUE(platform::os::VerifyPassword(c.password, stored));
    }

    // The new account signs in with its password, typed exactly; the e-mail in any case.
    const int32_t newAccount = AppObj->CustID;
    // A marker that a failed sign-in must leave in place. newAccount is the number of "Ann
    // Example", because the last row of the table was refused and created nothing.
    AppObj->CustID = -1;
    MainFrm->Hide();
    LogonFrm->Show();
    LogonFrm->LoginControl->setCurrentWidget(LogonFrm->SigninTab);
    LogonFrm->SigninEmail->setText("ANN.NEW@tavrolan.test");
    // Differs from the real password in the case of two letters, P and W, and must be refused for
    // that alone.
    LogonFrm->SigninPassword->setText("pa ss@:/w0rd");
    Click(LogonFrm->SigninBtn);
    EXPECT_FALSE(LogonFrm->SigninErrorMsg->isHidden());
    EXPECT_EQ(AppObj->CustID, -1);
    // The e-mail edit still holds its text from the failure, so the password alone is put right.
    // The capitals in the e-mail do not stand in the way.
    LogonFrm->SigninPassword->setText("Pa ss@:/W0rd");
    Click(LogonFrm->SigninBtn);
    EXPECT_TRUE(MainFrm->Visible());
    EXPECT_EQ(AppObj->CustID, newAccount);
    EXPECT_EQ(AppObj->RName, "Ann Example");
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

TEST_F(Logon, TheEditsTakeNoMoreThanTheirColumns) {
    const struct {
        QLineEdit* edit;
        int length;
    } edits[] = {{LogonFrm->SigninEmail, 100},
                 {LogonFrm->SigninPassword, 200},
                 {LogonFrm->NameFld, 100},
                 {LogonFrm->EmailFld, 100},
                 {LogonFrm->PasswordFld, 200}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit->objectName().toStdString());
        // 300 characters are more than either limit, so the length that remains is the limit of
        // the edit: setText() cuts the text at maxLength.
        e.edit->setText(QString(300, QChar('x')));
        EXPECT_EQ(e.edit->text().size(), e.length);
        e.edit->clear();
    }
}

// Calls the check directly, because the edits cut off long text and the screen could not produce
// these cases.
TEST(RegisterFormProblem, TextTheColumnsCannotTakeIsRefusedWithItsOwnMessage) {
    // The limits are tried from both sides. The domain part has 14 characters, so 86 + 14 = 100
    // still fits and 87 + 14 = 101 does not. The byte FF never occurs in UTF-8, and E2 82 begins a
    // three-byte character that the "@" then cuts short. The empty problem text means that the
    // input is accepted.
    const struct {
        std::string name, email, password, problem;
    } cases[] = {
        {std::string(100, 'n'), std::string(86, 'e') + "@tavrolan.test", std::string(200, 'p'), ""},
        {std::string(101, 'n'), "ann@tavrolan.test", "pw",
         "The name is too long or not valid text."},
        {"Ann", std::string(87, 'e') + "@tavrolan.test", "pw",
         "The e-mail address is too long or not valid text."},
        {"Ann", "ann@tavrolan.test", std::string(201, 'p'),
         "The password is too long or not valid text."},
        {"An\xFFn", "ann@tavrolan.test", "pw", "The name is too long or not valid text."},
        {"Ann", "ann\xE2\x82@tavrolan.test", "pw",
         "The e-mail address is too long or not valid text."},
    };
    for (const auto& c : cases) {
        // Shortens the long test values, so a failure message stays readable.
        SCOPED_TRACE(c.name.substr(0, 20) + " / " + c.email.substr(0, 20));
        EXPECT_EQ(RegisterFormProblem(true, c.name, c.email, c.password), c.problem);
    }
    // Characters count, not bytes: 100 two-byte letters fit.
    std::string letters;
    // The letters take 200 bytes but count as 100 characters. The added "e" in the second check
    // makes 101 and is one too many.
    for (int i = 0; i < 100; ++i) letters += "\xC3\xA9";
    EXPECT_EQ(RegisterFormProblem(true, letters, "a@b.c", "pw"), "");
    EXPECT_EQ(RegisterFormProblem(true, letters + "e", "a@b.c", "pw"),
              "The name is too long or not valid text.");
}

TEST_F(Logon, TheRegistrationTextGoesWhenAnyNewAccountControlGetsTheFocus) {
    LogonFrm->Show();
    Activate(LogonFrm);
    QWidget* const controls[] = {LogonFrm->NameFld, LogonFrm->EmailFld, LogonFrm->PasswordFld,
                                 LogonFrm->EulaCk};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        // Brings the error text back for the next control. The edits are empty as well, but the
        // agreement is checked first, so the reason is the same in each round.
        Click(LogonFrm->RegisterBtn);  // the agreement box is not ticked
        ASSERT_FALSE(LogonFrm->RegisterErrorMsg->isHidden());
        // Gives the focus without a mouse click, so the tick box is reached but not ticked. The
        // last check of the test confirms that.
        control->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(LogonFrm->RegisterErrorMsg->isHidden());
    }
    EXPECT_FALSE(LogonFrm->EulaCk->isChecked());
}

// --- the end of the program -----------------------------------------------------------------

TEST_F(Logon, CancelAndClosingTheWindowEndTheProgram) {
    const std::function<void()> ways[] = {
        [] { Click(LogonFrm->CancelSignInBtn); },
        [] { LogonFrm->close(); },  // the window's close button
    };
    for (const auto& end : ways) {
        // The flag belongs to the whole process and stays set once the program has ended, so it is
        // reset before each way. Otherwise the second way would pass on the result of the first.
        platform::ui::Application::ResetTerminatedForTesting();
        LogonFrm->Show();
        end();
        EXPECT_TRUE(platform::ui::Application::Terminated());
    }
}

// One kind of failure and the message texts it must produce, in the order they appear.
struct NoConnectionCase {
    const char* name;
    bool echoDown;  // else the database server is gone
    std::vector<std::string> messages;
};

// Does not use the Logon fixture, because here the data module has to be built with altered
// settings and before any of the screens.
class LogonWithoutConnection : public ::testing::TestWithParam<NoConnectionCase> {
protected:
    void SetUp() override {
        platform::ui::Application::ResetTerminatedForTesting();
        SetTimingLogSink([](const std::string&) {});
        dialogs = platform::ui::Dialogs::InstallRecorder();
    }
    // Takes things down in the reverse direction: the screens first, then the data module they
    // work with. The module may be null if the test stopped before creating it, hence the check.
    // The recorder goes after the message loop has run, so a late message box still ends up in it,
    // and the terminated flag is reset because these tests set it.
    void TearDown() override {
        logontest::DestroyForm(LogonFrm);
        logontest::DestroyForm(MainFrm);
        logontest::DestroyForm(SplashScreenForm);
        if (DoruMod != nullptr) DoruMod->FormDestroy();
        logontest::DestroyForm(DoruMod);
        platform::ui::Application::ProcessMessages();
        platform::ui::Application::ResetTerminatedForTesting();
        dialogs.reset();
        SetTimingLogSink({});
    }

    // As a member it exists before SetUp and until after TearDown, so it covers the whole life of
    // the forms.
    TempUserFolders folders;
    std::unique_ptr<platform::ui::DialogRecorder> dialogs;
};

TEST_P(LogonWithoutConnection, TheFirstShowingReportsItAndEndsTheProgram) {
    const NoConnectionCase& c = GetParam();
    auto settings = testsupport::Settings();
    std::optional<testsupport::TcpProxy> database;
    // Each case breaks one server and leaves the other alone. The echo port is simply one where
    // nobody listens. The database is reached through a proxy, because it must work at first and
    // fail later.
    if (c.echoDown) {
        settings.echoPort = coretest::ClosedLoopbackPort();
    } else {
        database.emplace(settings.dbPort);
        settings.dbPort = database->Port();
    }
    // Built with new because it takes the altered settings. Registering it and running its
    // creation step are therefore done by hand, in this order.
    DoruMod = new TDoruMod(settings);  // opens the connection, as loading the data module does
    platform::ui::FormRegistry::AdoptGlobal(DoruMod);
    platform::ui::FormRegistry::RunCreate(*DoruMod);
    // Stopped after the data module has opened its connection, so it is the first showing that
    // meets the dead server and not the construction above.
    if (database) database->Stop();
    platform::ui::CreateForm(SplashScreenForm);
    platform::ui::CreateForm(MainFrm);
    platform::ui::CreateForm(LogonFrm);
    AppObj->Email = kDemoEmail;

    // Stays empty if the message never comes. The comparison with WaitCursor then fails too, so a
    // missing message cannot pass.
    std::optional<Qt::CursorShape> cursorDuringMessage;
    // Runs while the message is being shown, in the middle of Show(). Once Show() has returned the
    // hourglass is gone again and could no longer be seen.
    dialogs->OnShow = [&](const platform::ui::RecordedDialog& d) {
        if (d.text == kUnableToConnect) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            cursorDuringMessage = cursor ? cursor->shape() : Qt::ArrowCursor;
        }
    };
    LogonFrm->Show();

    // Compares the whole list, so an extra message or a different order fails as well.
    EXPECT_EQ(dialogs->Texts(), c.messages);
    EXPECT_EQ(cursorDuringMessage, Qt::WaitCursor) << "the hourglass lasts for the whole showing";
    // Null means that no override cursor is left over: the hourglass is taken away on the failure
    // path too.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(platform::ui::Application::Terminated());
    // The showing gave up before its end, so the form does not count as initialized and neither
    // the timer nor a sign-in was started.
    EXPECT_FALSE(LogonFrm->bInitialized);
    EXPECT_FALSE(LogonFrm->Timer1.Enabled());
    EXPECT_FALSE(AppObj->LoggedIn);
    EXPECT_FALSE(MainFrm->Visible());
}

// The first message tells which server is gone, and the second is the same for both and announces
// the end of the program.
INSTANTIATE_TEST_SUITE_P(
    Servers, LogonWithoutConnection,
    ::testing::Values(NoConnectionCase{"EchoDown",
                                       true,
                                       {"There is no access to the internet!", kUnableToConnect}},
                      NoConnectionCase{"DatabaseDown",
                                       false,
                                       {"Unable to connect to Corvella!", kUnableToConnect}}),
    [](const ::testing::TestParamInfo<NoConnectionCase>& param) {
        // Gives the tests readable names instead of index numbers. GoogleTest accepts letters,
        // digits and underscores here, so a case name must not contain blanks.
        return std::string(param.param.name);
    });

// --- the demo -------------------------------------------------------------------------------

// The whole program as it starts for a new user: the demo account signs in through the real
// screen and reaches the main screen.
class LogonDemo : public ::testing::Test {
protected:
    // Creates no forms: the test does that itself through the program's own start-up functions.
    void SetUp() override {
        platform::ui::Application::ResetTerminatedForTesting();
        SetTimingLogSink([](const std::string&) {});
        dialogs = platform::ui::Dialogs::InstallRecorder();
    }
    void TearDown() override {
        // Ends the program the way it was started, through its own function, while the message
        // recorder is still in place.
        FinishProgram();
        platform::ui::Application::ProcessMessages();
        platform::ui::Application::ResetTerminatedForTesting();
        dialogs.reset();
        SetTimingLogSink({});
    }
    TempUserFolders folders;
    std::unique_ptr<platform::ui::DialogRecorder> dialogs;
};

TEST_F(LogonDemo, TheDemoAccountSignsInThroughTheRealScreenAndReachesTheMainScreen) {
    // Starts from a fresh database. If the start-up fails there are no forms to work with, so the
    // test stops here.
    ASSERT_TRUE(CreateStartupForms(
        coretest::SettingsFor(testsupport::FreshDatabaseParams("logondemo", true))));
    ShowMainWindow();
    // The sign-in screen does not have to be up when ShowMainWindow() returns, so the message loop
    // runs until it is visible.
    ASSERT_TRUE(RunUntil([] { return LogonFrm->Visible(); }));
    ASSERT_TRUE(LogonFrm->bInitialized);
    EXPECT_EQ(LogonFrm->LoginControl->currentWidget(), LogonFrm->RegisterTab)
        << "a first run offers a new account";

    Activate(LogonFrm);
    QTabBar* tabs = LogonFrm->LoginControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    TypeText(kDemoEmail);
    PressKey(Qt::Key_Tab);
    TypeText(kDemoPassword);
    // The first Enter moves from the password to the button and the second one signs in there.
    PressKey(Qt::Key_Return);
    PressKey(Qt::Key_Return);

    EXPECT_TRUE(MainFrm->Visible());
    EXPECT_FALSE(LogonFrm->Visible());
    EXPECT_EQ(AppObj->CustID, 1);
    EXPECT_EQ(AppObj->CurrentScreen, "MainFrm");
    // A normal start and sign-in shows no message box. If one did appear, its text is part of the
    // failure.
    EXPECT_TRUE(dialogs->Shown().empty()) << dialogs->LastText();
}

}  // namespace
