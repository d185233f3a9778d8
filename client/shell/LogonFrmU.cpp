/*
 * Builds the two-page sign-in form and turns its buttons and keys into calls on AppObj, into which
 * the typed values are copied before a service is called. FormShow clears old messages and, until
 * a connection has been found, hands over to ChoosePageAndSignIn. Three paths meet in
 * GoToMainScreen: a typed sign-in, a new account, and the timer armed by a successful automatic
 * sign-in. Refused input leaves the form up with a message, which goes away when the user enters a
 * field again.
 */
#include "client/shell/LogonFrmU.h"

#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/SmartCursor.h"
#include "client/core/TextCase.h"
#include "client/screens/kit/LogoStrip.h"
#include "client/shell/EulaFrmU.h"
#include "client/shell/MainFrmU.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FocusHook.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/Guard.h"
#include "platform/ui/KeyDownHook.h"
#include "platform/ui/Keys.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

TLogonFrm* LogonFrm = nullptr;

namespace keys = platform::ui::keys;
using platform::ui::GuardedSlot;

namespace {

constexpr const char* kIncorrectSignIn = "Incorrect username or password";

constexpr int kSigninColumnWidth = 334;
constexpr int kRegisterColumnWidth = 353;
constexpr int kTabHeight = style::kTabHeight;
const QString kErrorColour = QString("color: %1;").arg(style::kErrorColour);

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* prompt) {
    return ::MakeEdit(parent, name, style::kEditHeight, prompt);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text) {
    return ::MakeButton(parent, name, text, style::kEditHeight);
}

// A page whose controls stand in a centred column of the given width.
QWidget* CentredColumn(QWidget* page, int width, QVBoxLayout*& column) {
    // The holder belongs to the page but is not yet placed in it: the caller fills the layout
    // handed back through column and then adds the holder to the page's own layout.
    auto* holder = new QWidget(page);
    holder->setFixedWidth(width);
    column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return holder;
}

}  // namespace

// Returns at the first failing check, so the user is told of one problem at a time. With the box
// unchecked and all edits empty the answer is the agreement message; with the box checked and just
// the password empty it is the required-fields message. The length checks run last, for name,
// e-mail and password in that order, against the limits the edits are also given.
std::string RegisterFormProblem(bool eulaAccepted, const std::string& name,
                                const std::string& email, const std::string& password) {
    if (!eulaAccepted) return "Please check the EULA agreement.";
    if (name.empty() || email.empty() || password.empty()) return "Required fields not filled out.";
    if (!FitsTextColumn(name, kNameColumnLength)) return "The name is too long or not valid text.";
    if (!FitsTextColumn(email, kEmailColumnLength))
        return "The e-mail address is too long or not valid text.";
    if (!FitsTextColumn(password, kPasswordColumnLength))
        return "The password is too long or not valid text.";
    return {};
}

// --- building -----------------------------------------------------------------------------------

TLogonFrm::TLogonFrm() : TClosingForm("Sign in / Register") {
    UseSingleBorder();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(MakeLogoStrip(this, TVRImage));

    LoginControl = new QTabWidget(this);
    LoginControl->setObjectName("LoginControl");
    LoginControl->setStyleSheet(
        QString("QTabBar::tab { height: %1px; min-width: 160px; }").arg(kTabHeight));
    LoginControl->setDocumentMode(true);
    SigninTab = BuildSigninPage();
    RegisterTab = BuildRegisterPage();
    LoginControl->addTab(SigninTab, "Sign in");
    LoginControl->addTab(RegisterTab, "New account");
    LoginControl->setCurrentWidget(RegisterTab);  // as loaded
    root->addWidget(LoginControl, 1);

    Timer1.SetInterval(1000);
    Timer1.SetEnabled(false);
    // Comes last: the handlers need the widgets to exist, and choosing the register page above
    // must not run LoginControlChange, which would move the focus while the form is still being
    // built.
    WireHandlers();
}

QWidget* TLogonFrm::BuildSigninPage() {
    auto* page = new QWidget;
    page->setObjectName("SigninTab");
    QVBoxLayout* column = nullptr;
    QWidget* holder = CentredColumn(page, kSigninColumnWidth, column);

    Label2 = new QLabel("Already Have an Account? Sign In below", holder);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Label2->setStyleSheet("font-size: 14px; font-weight: bold;");
    SigninEmail = MakeEdit(holder, "SigninEmail", "Your Email");
    SigninEmail->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    SigninEmail->setMaxLength(kEmailColumnLength);
    SigninPassword = MakeEdit(holder, "SigninPassword", "Your password");
    SigninPassword->setMaxLength(kPasswordColumnLength);
    SigninPassword->setEchoMode(QLineEdit::Password);
    ShowPassword = new QCheckBox("Show password", holder);
    ShowPassword->setObjectName("ShowPassword");
    ForgotBtn = MakeButton(holder, "ForgotBtn", "Forgot password?");
    ForgotBtn->setFlat(true);
    ForgotBtn->hide();
    StayLoggedinCk = new QCheckBox("Keep me signed in", holder);
    StayLoggedinCk->setObjectName("StayLoggedinCk");
    SigninBtn = MakeButton(holder, "SigninBtn", "Sign in");
    CancelSignInBtn = MakeButton(holder, "CancelSignInBtn", "Cancel");
    CancelSignInBtn->setStyleSheet("color: red;");
    SigninErrorMsg = MakeErrorLabel(holder, "SigninErrorMsg", kIncorrectSignIn);

    column->addWidget(Label2);
    column->addSpacing(6);
    column->addWidget(SigninEmail);
    column->addWidget(SigninPassword);
    column->addWidget(ShowPassword);
    column->addWidget(ForgotBtn);
    column->addWidget(StayLoggedinCk);
    column->addSpacing(6);
    column->addWidget(SigninBtn);
    column->addWidget(CancelSignInBtn);
    column->addWidget(SigninErrorMsg);

    auto* layout = new QVBoxLayout(page);
    // Free height is split one to two, so the column stands above the middle: 300 spare pixels
    // give 100 above it and 200 below.
    layout->addStretch(1);
    layout->addWidget(holder, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return page;
}

QWidget* TLogonFrm::BuildRegisterPage() {
    auto* page = new QWidget;
    page->setObjectName("RegisterTab");
    QVBoxLayout* column = nullptr;
    QWidget* holder = CentredColumn(page, kRegisterColumnWidth, column);

    AccountBox = new QGroupBox("Account Information (required)", holder);
    AccountBox->setObjectName("AccountBox");
    NameFld = MakeEdit(AccountBox, "NameFld", "Name");
    EmailFld = MakeEdit(AccountBox, "EmailFld", "Email");
    EmailFld->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    PasswordFld = MakeEdit(AccountBox, "PasswordFld",
                           "Password");  // shown as typed, so a new password can be checked
    NameFld->setMaxLength(kNameColumnLength);
    EmailFld->setMaxLength(kEmailColumnLength);
    PasswordFld->setMaxLength(kPasswordColumnLength);
    auto* boxLayout = new QVBoxLayout(AccountBox);
    boxLayout->setSpacing(10);
    boxLayout->addWidget(NameFld);
    boxLayout->addWidget(EmailFld);
    boxLayout->addWidget(PasswordFld);

    EulaCk = new QCheckBox("Yes, I agree with the ", holder);
    EulaCk->setObjectName("EulaCk");
    EulaButton = MakeButton(holder, "EulaButton", "");
    EulaButton->setFlat(true);
    EulaButton->setCursor(Qt::PointingHandCursor);
    EulaButton->setStyleSheet("QPushButton { border: none; background: transparent; padding: 0; }");
    EulaLabel = new QLabel("End User License Agreement", EulaButton);
    EulaLabel->setTextFormat(Qt::PlainText);
    EulaLabel->setObjectName("EulaLabel");
    EulaLabel->setStyleSheet(kErrorColour + " text-decoration: underline;");
    // A click on the label is a click on the button that holds it.
    EulaLabel->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* buttonLayout = new QHBoxLayout(EulaButton);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(EulaLabel);
    // A push button computes its size from its own text, which is empty here, and not from the
    // layout inside it; without this minimum the label could be cut off.
    EulaButton->setMinimumWidth(EulaLabel->sizeHint().width());
    auto* eulaRow = new QHBoxLayout;
    eulaRow->setSpacing(0);
    eulaRow->addWidget(EulaCk);
    eulaRow->addWidget(EulaButton);
    eulaRow->addStretch(1);

    RegisterBtn = MakeButton(holder, "RegisterBtn", "Register");

    column->addWidget(AccountBox);
    column->addLayout(eulaRow);
    column->addSpacing(6);
    column->addWidget(RegisterBtn);

    // Unlike the sign-in message, this label is a child of the page and goes under the lower
    // stretch, so it has the page's full width at the bottom edge.
    RegisterErrorMsg = MakeErrorLabel(page, "RegisterErrorMsg", "");
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(holder, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    layout->addWidget(RegisterErrorMsg);
    return page;
}

void TLogonFrm::WireHandlers() {
    QObject::connect(LoginControl, &QTabWidget::currentChanged,
                     GuardedSlot([this] { LoginControlChange(); }));
    QObject::connect(SigninBtn, &QPushButton::clicked, GuardedSlot([this] { SignInBtnClick(); }));
    QObject::connect(CancelSignInBtn, &QPushButton::clicked,
                     GuardedSlot([this] { CancelSignInBtnClick(); }));
    QObject::connect(ShowPassword, &QCheckBox::toggled,
                     GuardedSlot([this] { ShowPasswordChange(); }));
    QObject::connect(RegisterBtn, &QPushButton::clicked,
                     GuardedSlot([this] { RegisterBtnClick(); }));
    QObject::connect(EulaButton, &QPushButton::clicked, GuardedSlot([this] { EulaLabelClick(); }));
    Timer1.OnTimer = [this] { Timer1Timer(); };

    // The hook hands the key over by reference, so a handler can swallow it by setting it to
    // keys::None. The modifiers are not used: Enter counts the same with Shift held.
    platform::ui::OnKeyDown(SigninEmail,
                            [this](int& key, Qt::KeyboardModifiers) { SigninEmailKeyDown(key); });
    platform::ui::OnKeyDown(
        SigninPassword, [this](int& key, Qt::KeyboardModifiers) { SigninPasswordKeyDown(key); });
    platform::ui::OnKeyDown(SigninBtn,
                            [this](int& key, Qt::KeyboardModifiers) { SigninBtnKeyDown(key); });

    // Going back into a field takes away the message of that page, so an old refusal does not
    // stand beside new input.
    platform::ui::OnFocusIn(SigninEmail, [this] { SigninEmailEnter(); });
    platform::ui::OnFocusIn(SigninPassword, [this] { SigninPasswordEnter(); });
    platform::ui::OnFocusIn(NameFld, [this] { NameFldEnter(); });
    platform::ui::OnFocusIn(EmailFld, [this] { EmailFldEnter(); });
    platform::ui::OnFocusIn(PasswordFld, [this] { PasswordFldEnter(); });
    platform::ui::OnFocusIn(EulaCk, [this] { EulaCkEnter(); });
}

// --- form handlers ------------------------------------------------------------------------------

void TLogonFrm::FormCreate() {
    bInitialized = false;
    AppObj->ReportElapsedTime("LogonForm.FormCreate");
}

void TLogonFrm::FormShow() {
    AppObj->ReportElapsedTime("LogonForm.FormShow Begin");
    const auto hourglass = TSmartCursor::HourGlass();
    ForgotBtn->hide();
    SigninErrorMsg->hide();
    RegisterErrorMsg->hide();
    // Skipped once initialised, so a return to this form keeps the page that was in front and does
    // not sign in by itself again.
    if (!bInitialized) ChoosePageAndSignIn();
    AppObj->ReportElapsedTime("LogonForm.FormShow End");
}

// Once per run, at the first showing that finds the database connected.
void TLogonFrm::ChoosePageAndSignIn() {
    // The outcome of InitCV is read from CVConnected, hence the second test. When there is still
    // no connection, bInitialized stays false, so another showing would try again.
    if (!DoruMod->CVConnected) DoruMod->InitCV();
    if (!DoruMod->CVConnected) {
        platform::ui::Dialogs::ShowMessage(
            "Unable to connect to the Tavrolan server, app will terminate.");
        DoruMod->Close();
        return;
    }
    // Set before the sign-in attempt: a failed automatic sign-in is not repeated at the next
    // showing.
    bInitialized = true;
    // The stored e-mail only chooses the page; it is never put into the edits.
    if (AppObj->EmailExists()) {
        // When the register page was in front, this switch runs LoginControlChange, which puts the
        // cursor in SigninEmail.
        LoginControl->setCurrentWidget(SigninTab);
        StayLoggedinCk->setChecked(AppObj->StayLoggedIn);
        // Nothing is taken from the edits for LogIn, unlike in SignInBtnClick. When it returns
        // false no message is shown; the user just finds the cursor in the e-mail edit.
        if (AppObj->LogIn()) {
            Timer1.SetEnabled(true);  // the main screen follows from the message loop
        } else {
            SigninEmail->setFocus();
        }
    } else {
        LoginControl->setCurrentWidget(RegisterTab);
        // Set after the page change, so the name is the starting field here, while a later switch
        // to this page starts at the e-mail.
        NameFld->setFocus();
    }
}

void TLogonFrm::FormClose() {
    CancelSignInBtnClick();
}

void TLogonFrm::CancelSignInBtnClick() {
    DoruMod->Close();
}

void TLogonFrm::LoginControlChange() {
    if (LoginControl->currentWidget() == SigninTab) {
        SigninEmail->setFocus();
    } else {
        EmailFld->setFocus();
    }
}

// --- sign-in ------------------------------------------------------------------------------------

void TLogonFrm::SignInBtnClick() {
    // SignIn takes no arguments: e-mail, password and the stay-signed-in choice must be in AppObj
    // before the call. They remain there from this point even if the sign-in is refused.
    AppObj->Email = SigninEmail->text().toStdString();
    AppObj->UPassword = SigninPassword->text().toStdString();
    AppObj->StayLoggedIn = StayLoggedinCk->isChecked();
    if (!AppObj->SignIn()) {
        // The database's own refusal (too many failures) says so; else the usual words.
        SigninErrorMsg->setText(QString::fromStdString(
            AppObj->ErrorMsg.empty() ? std::string(kIncorrectSignIn) : AppObj->ErrorMsg));
        SigninErrorMsg->show();
        return;
    }
    // Emptied after success only, so a refused user can correct the typed text, and the hidden
    // form keeps no password in its edits.
    SigninEmail->clear();
    SigninPassword->clear();
    GoToMainScreen();
}

void TLogonFrm::SigninEmailKeyDown(int& key) {
    // Tab is taken here as well as Enter. With the Tab reason the password edit selects its text,
    // so typing replaces it, and the cleared key keeps Tab from moving the focus one step further.
    if (key == keys::Return || key == keys::Tab) {
        SigninPassword->setFocus(Qt::TabFocusReason);
        key = keys::None;
    }
}

// Enter only moves on to the button; signing in takes a second Enter there.
void TLogonFrm::SigninPasswordKeyDown(int& key) {
    if (key == keys::Return) {
        SigninBtn->setFocus(Qt::TabFocusReason);
        key = keys::None;
    }
}

// The key is taken from the button, so Enter signs in once and the button does not click too.
void TLogonFrm::SigninBtnKeyDown(int& key) {
    if (key == keys::Return) {
        key = keys::None;
        SignInBtnClick();
    }
}

void TLogonFrm::SigninEmailEnter() {
    SigninErrorMsg->hide();
}

void TLogonFrm::SigninPasswordEnter() {
    SigninErrorMsg->hide();
}

void TLogonFrm::ShowPasswordChange() {
    SigninErrorMsg->hide();
    SigninPassword->setEchoMode(ShowPassword->isChecked() ? QLineEdit::Normal
                                                          : QLineEdit::Password);
}

void TLogonFrm::Timer1Timer() {
    // Left on, the timer would fire again a second later; it is switched off first so that the
    // main screen is opened once.
    Timer1.SetEnabled(false);
    GoToMainScreen();
}

// --- new account --------------------------------------------------------------------------------

void TLogonFrm::RegisterBtnClick() {
    const std::string name = NameFld->text().toStdString();
    const std::string email = EmailFld->text().toStdString();
    const std::string password = PasswordFld->text().toStdString();
    const std::string problem = RegisterFormProblem(EulaCk->isChecked(), name, email, password);
    if (!problem.empty()) {
        ShowRegisterError(problem);
        return;
    }
    // Must precede EmailExists, which gets no argument and so relies on AppObj. Lower case lets
    // addresses that differ just in capitals meet the same check.
    AppObj->Email = LowerCaseText(email);
    // Here a found e-mail is the failure, the reverse of ChoosePageAndSignIn, where it means the
    // user has an account. ErrorMsg carries the words to show.
    if (AppObj->EmailExists()) {
        ShowRegisterError(AppObj->ErrorMsg);
        return;
    }
    AppObj->RName = name;
    AppObj->UPassword = password;
    // If NewAccount or LogonUser throws, the lines after it are skipped: the edits keep their
    // text, SaveIni is not called and the form stays up.
    AppObj->NewAccount();
    AppObj->LogonUser();
    NameFld->clear();
    EmailFld->clear();
    PasswordFld->clear();
    AppObj->SaveIni();
    GoToMainScreen();
}

void TLogonFrm::ShowRegisterError(const std::string& text) {
    RegisterErrorMsg->setText(QString::fromStdString(text));
    RegisterErrorMsg->show();
}

void TLogonFrm::NameFldEnter() {
    RegisterErrorMsg->hide();
}

void TLogonFrm::EmailFldEnter() {
    RegisterErrorMsg->hide();
}

void TLogonFrm::PasswordFldEnter() {
    RegisterErrorMsg->hide();
}

void TLogonFrm::EulaCkEnter() {
    RegisterErrorMsg->hide();
}

void TLogonFrm::EulaLabelClick() {
    Hide();
    platform::ui::CreateForm(EulaFrm)->Show();
}

// Common last step of the typed sign-in, the timer and the new account. AppObj must hold the
// signed-in user by now, because the main screen takes its search profile from there when shown.
void TLogonFrm::GoToMainScreen() {
    Hide();
    platform::ui::CreateForm(MainFrm)->Show();
}
