#pragma once
// Sign-in and new-account screen: the door to the client. Its first showing connects, picks the
// page from the e-mail of the settings file and signs in on its own when staying signed in was
// chosen. All account data lives in AppObj; every database step is a service of AppObj or DoruMod.

#include "client/screens/kit/ClosingForm.h"
#include "platform/ui/Timer.h"

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The new-account checks that need no database, in their order: the agreement, then the three
// required edits (exactly empty; blanks count as filled). Empty when they pass.
std::string RegisterFormProblem(bool eulaAccepted, const std::string& name,
                                const std::string& email, const std::string& password);

class TLogonFrm : public TClosingForm {
public:
    TLogonFrm();

    bool bInitialized = false;

    QLabel* TVRImage = nullptr;
    QTabWidget* LoginControl = nullptr;

    // Sign-in page
    QWidget* SigninTab = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* SigninEmail = nullptr;
    QLineEdit* SigninPassword = nullptr;
    QCheckBox* ShowPassword = nullptr;
    QPushButton* ForgotBtn = nullptr;
    QCheckBox* StayLoggedinCk = nullptr;
    QPushButton* SigninBtn = nullptr;
    QPushButton* CancelSignInBtn = nullptr;
    QLabel* SigninErrorMsg = nullptr;

    // New-account page
    QWidget* RegisterTab = nullptr;
    QGroupBox* AccountBox = nullptr;
    QLineEdit* NameFld = nullptr;
    QLineEdit* EmailFld = nullptr;
    QLineEdit* PasswordFld = nullptr;
    QCheckBox* EulaCk = nullptr;
    QPushButton* EulaButton = nullptr;
    QLabel* EulaLabel = nullptr;
    QPushButton* RegisterBtn = nullptr;
    QLabel* RegisterErrorMsg = nullptr;

    // One second after a successful automatic sign-in: on to the main screen.
    platform::ui::Timer Timer1;

    void CancelSignInBtnClick();
    void LoginControlChange();
    void SignInBtnClick();
    void SigninEmailKeyDown(int& key);
    void SigninPasswordKeyDown(int& key);
    void SigninBtnKeyDown(int& key);
    void SigninEmailEnter();
    void SigninPasswordEnter();
    void ShowPasswordChange();
    void Timer1Timer();
    void RegisterBtnClick();
    void NameFldEnter();
    void EmailFldEnter();
    void PasswordFldEnter();
    void EulaCkEnter();
    void EulaLabelClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

private:
    QWidget* BuildSigninPage();
    QWidget* BuildRegisterPage();
    void WireHandlers();
    void ChoosePageAndSignIn();
    void ShowRegisterError(const std::string& text);
    void GoToMainScreen();
};

extern TLogonFrm* LogonFrm;
