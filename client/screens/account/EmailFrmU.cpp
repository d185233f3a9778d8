/*
 * Changes the signed-in account's e-mail and password through AppObj. Showing the screen fills in
 * the stored e-mail, empties both password edits and hides Save; typing an e-mail or a new
 * password brings Save up. Saving passes all three texts to AppObj, which answers with a problem
 * text or an empty string. Success puts the screen back to its starting state, a refusal leaves it
 * as it was.
 */
#include "client/screens/account/EmailFrmU.h"

#include "client/core/AccountEdits.h"
#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/FormColumn.h"
#include "client/screens/kit/OncePerPress.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TEmailFrm* EmailFrm = nullptr;

namespace {
constexpr int kColumnWidth = 360;
}

TEmailFrm::TEmailFrm() : TToolBarScreen("Change Email & Password") {
    EmailBackBtn = BackBtn;
    ToolBar().title->setText("Email & Password");
    QWidget* holder = nullptr;
    QVBoxLayout* column = CentredColumn(Body(), kColumnWidth, holder);

    Email_Fld = MakeEdit(holder, "Email_Fld", style::kEditHeight, "Email");
    Email_Fld->setMaxLength(account_columns::kEMail);
    // The hint steers an on-screen keyboard and does not check the text, so an invalid address can
    // still be typed.
    Email_Fld->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    CurrentPassword_Fld =
        MakeEdit(holder, "CurrentPassword_Fld", style::kEditHeight, "Current password");
    CurrentPassword_Fld->setEchoMode(QLineEdit::Password);
    CurrentPassword_Fld->setMaxLength(kPasswordColumnLength);
    Password_Fld = MakeEdit(holder, "Password_Fld", style::kEditHeight, "Password");
    Password_Fld->setEchoMode(QLineEdit::Password);
    Password_Fld->setMaxLength(kPasswordColumnLength);
    SaveBtn = MakeButton(holder, "SaveBtn", "Save", style::kEditHeight);
    // Save keeps its space while hidden, so the column above it does not move when the button
    // appears.
    QSizePolicy keepRoom = SaveBtn->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    SaveBtn->setSizePolicy(keepRoom);
    SaveBtn->hide();
    column->addWidget(Email_Fld);
    column->addWidget(CurrentPassword_Fld);
    column->addWidget(Password_Fld);
    column->addWidget(SaveBtn);

    // The e-mail and new password edits are connected, the current password is not: it merely
    // confirms a change, so typing it alone does not show Save. Since setText and clear do not
    // emit textEdited, filling the edits from code leaves Save hidden.
    QObject::connect(Email_Fld, &QLineEdit::textEdited, Email_Fld,
                     platform::ui::GuardedSlot([this] { Email_FldChange(); }));
    QObject::connect(Password_Fld, &QLineEdit::textEdited, Password_Fld,
                     platform::ui::GuardedSlot([this] { Password_FldChange(); }));
    OnWritingClick(SaveBtn, [this] { SaveBtnClick(); });
}

// The password edits start empty on every showing; nothing fills them.
void TEmailFrm::FormShow() {
    Email_Fld->setText(QString::fromStdString(AppObj->Email));
    CurrentPassword_Fld->clear();
    Password_Fld->clear();
    SaveBtn->hide();
    BringToFront();
}

void TEmailFrm::Email_FldChange() {
    SaveBtn->show();
}
void TEmailFrm::Password_FldChange() {
    SaveBtn->show();
}

// A refusal leaves Save shown and the typed texts for correction. The settings file keeps the
// pair it had, so a saved automatic sign-in then falls back to the sign-in page.
void TEmailFrm::SaveBtnClick() {
    const std::string problem = AppObj->ChangeEmailPassword(
        Email_Fld->text().toStdString(), CurrentPassword_Fld->text().toStdString(),
        Password_Fld->text().toStdString());
    if (!problem.empty()) {
        platform::ui::Dialogs::ShowMessage(problem);
        return;
    }
    // The e-mail is read back from AppObj, so the edit shows the value now held there. Both
    // passwords are cleared, so a further change needs the current one typed again.
    Email_Fld->setText(QString::fromStdString(AppObj->Email));
    CurrentPassword_Fld->clear();
    Password_Fld->clear();
    SaveBtn->hide();
}

// Leaves without a question even while Save is shown; the typed texts are dropped, as FormShow
// resets the edits on the next visit.
void TEmailFrm::EmailBackBtnClick() {
    HandOff(*this, screen_names::kAccountFrm);
}
