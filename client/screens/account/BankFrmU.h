#pragma once
// Bank details of the signed-in account, the electronic-cheque data of its payments. The account
// number shows only its last four digits.

#include "client/screens/kit/ToolBarScreen.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

inline constexpr const char* kDropBankChanges =
    "The bank details you typed are not saved. Leave without saving them?";

class TBankFrm : public TToolBarScreen {
public:
    TBankFrm();

    QToolButton* BankBackBtn = nullptr;  // the tool bar's Back
    QLineEdit* Bank_Name = nullptr;
    QLineEdit* Bank_Route = nullptr;
    QLineEdit* Account_Name = nullptr;
    QLineEdit* Account_Number = nullptr;
    QCheckBox* SavingsCk = nullptr;
    QPushButton* SaveBankBtn = nullptr;

    void BackBtnClick() override { BankBackBtnClick(); }
    void BankBackBtnClick();
    void SaveBankBtnClick() { SaveBankInfo(); }
    void Bank_NameChange() { ShowSave(); }
    void Bank_RouteChange() { ShowSave(); }
    void Account_NameChange() { ShowSave(); }
    void Account_NumberChange(const QString& text);
    void SavingsCkChange() { ShowSave(); }

protected:
    void FormShow() override;

private:
    void SaveBankInfo();
    void ShowSave();
    void ShowStored();

    bool numberTyped_ = false;  // the account-number edit no longer shows the stored mask
};

extern TBankFrm* BankFrm;
