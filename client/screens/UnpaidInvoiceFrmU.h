#pragma once
// The open-lines screen: the account's lines of one event that are not on an invoice yet.

#include "client/screens/InvoiceHeader.h"

class TUnpaidInvoiceFrm : public TInvoiceScreenForm {
public:
    TUnpaidInvoiceFrm();
    ~TUnpaidInvoiceFrm() override;
};

extern TUnpaidInvoiceFrm* UnpaidInvoiceFrm;
