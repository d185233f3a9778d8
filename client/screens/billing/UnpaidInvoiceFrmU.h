#pragma once
// The open-lines screen: the account's lines of one event that are not on an invoice yet.

#include "client/screens/billing/InvoiceHeader.h"

class TUnpaidInvoiceFrm : public TInvoiceScreenForm {
public:
    TUnpaidInvoiceFrm();

protected:
    const char* ScreenName() const override;
    void FormShow() override;
    void ReloadLines() override;
};

extern TUnpaidInvoiceFrm* UnpaidInvoiceFrm;
