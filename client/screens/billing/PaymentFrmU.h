#pragma once
// "Pay Invoice": pays the current event's balance by electronic cheque, then shows the ledger.

#include "client/screens/kit/ReturnsToOpener.h"
#include "client/screens/kit/ToolBarScreen.h"
#include "platform/db/Currency.h"

#include <QString>

#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TPaymentFrm : public TToolBarScreen, public TReturnsToOpener {
public:
    TPaymentFrm();

    QLabel* EName_Lbl = nullptr;
    QToolButton* PmtBackBtn = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Check_Date = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Amount = nullptr;
    QLineEdit* Account_Name = nullptr;
    QLineEdit* Bank_Route = nullptr;
    QLineEdit* Account_Number = nullptr;
    QLineEdit* Bank_Name = nullptr;
    QCheckBox* SavingsCheckbox = nullptr;
    QCheckBox* SavePaymentInfoCheckbox = nullptr;
    QPushButton* PayBtn = nullptr;

    void PayBtnClick() { PayByCheck(); }
    void PayByCheck();
    void BackBtnClick() override;  // PmtBackBtnClick
    // Back to the invoice screen, which shows what is due now.
    void Reload() override { BackBtnClick(); }
    void Account_NumberChange(const QString& text);

protected:
    void FormShow() override;

private:
    void ShowAmount(platform::db::Currency amount);
    platform::db::Currency amountShown_;
    bool numberTyped_ = false;         // the account-number edit no longer shows the stored mask
    std::vector<int32_t> linesShown_;  // Rec of each journal line shown when this screen opened
};

extern TPaymentFrm* PaymentFrm;
