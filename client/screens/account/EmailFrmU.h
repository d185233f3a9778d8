#pragma once
// E-mail and password of the signed-in account. The stored password is never shown: a change
// needs the current password, and a new one is stored only as a hash.

#include "client/screens/kit/ToolBarScreen.h"

class QLineEdit;
class QPushButton;
class QToolButton;

class TEmailFrm : public TToolBarScreen {
public:
    TEmailFrm();

    QToolButton* EmailBackBtn = nullptr;  // the tool bar's Back
    QLineEdit* Email_Fld = nullptr;
    QLineEdit* CurrentPassword_Fld = nullptr;
    QLineEdit* Password_Fld = nullptr;  // the new password; left empty, the password stays
    QPushButton* SaveBtn = nullptr;

    void BackBtnClick() override { EmailBackBtnClick(); }
    void EmailBackBtnClick();
    void SaveBtnClick();
    void Email_FldChange();
    void Password_FldChange();

protected:
    void FormShow() override;
};

extern TEmailFrm* EmailFrm;
