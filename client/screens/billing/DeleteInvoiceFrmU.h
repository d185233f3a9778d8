#pragma once
// "Delete Invoice?": removes the account's open lines of the current event, then the ledger.

#include "client/screens/kit/ConfirmationScreen.h"

class TDeleteInvoiceFrm : public TConfirmationScreen {
public:
    TDeleteInvoiceFrm();

    void YesBtnClick() override;
    void BackBtnClick() override;

protected:
    void FormCreate() override;
};

extern TDeleteInvoiceFrm* DeleteInvoiceFrm;
