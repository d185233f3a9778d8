#pragma once
// Account information: the signed-in account's name, address and phone, with the ways to its bank
// details and its e-mail and password.

#include "client/screens/kit/ToolBarScreen.h"

class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

inline constexpr const char* kDropAccountChanges =
    "The account details you typed are not saved. Leave without saving them?";

class TAccountFrm : public TMenuScreen {
public:
    TAccountFrm();

    QToolButton* AccountBackBtn = nullptr;  // the tool bar's Back
    QLineEdit* RName = nullptr;
    QLineEdit* Address = nullptr;
    QLineEdit* Address2 = nullptr;
    QLineEdit* City = nullptr;
    QLineEdit* State = nullptr;
    QLineEdit* Zip = nullptr;
    QLineEdit* Country = nullptr;
    QLineEdit* Phone = nullptr;
    QWidget* SaveAcctPanel = nullptr;
    QPushButton* SaveAcctBtn = nullptr;
    QPushButton* CancelAcctBtn = nullptr;
    QPushButton* ModifyBankBtn = nullptr;
    QPushButton* SecurityBtn = nullptr;

    // The stored values into the edits; the save panel hides until the next change.
    void ShowNames();
    void SaveAcctBtnClick();
    void CancelAcctBtnClick();
    void ModifyBankBtnClick();
    void SecurityBtnClick();
    void AccountBackBtnClick() { BackBtnClick(); }
    void BackBtnClick() override;

    // A change the user makes in one of the edits (State shares Zip's).
    void RNameChange() { ShowSavePanel(); }
    void AddressChange() { ShowSavePanel(); }
    void Address2Change() { ShowSavePanel(); }
    void CityChange() { ShowSavePanel(); }
    void CountryChange() { ShowSavePanel(); }
    void PhoneChange() { ShowSavePanel(); }
    void ZipChange() { ShowSavePanel(); }

protected:
    void FormShow() override;

private:
    void ShowSavePanel();
    // Typed and not saved (the save panel is shown): whether the user lets it go.
    bool MayLeave() const;
};

extern TAccountFrm* AccountFrm;
