#pragma once
// The stored-invoice screen: one numbered invoice of the account with its lines and paid state.

#include "client/screens/billing/InvoiceHeader.h"

class TInvoiceFrm : public TInvoiceScreenForm {
public:
    TInvoiceFrm();

    void SetDeleteVisible(bool visible) override;
    void DelInvoiceBtnClick() override;

protected:
    const char* ScreenName() const override;
    void FormShow() override;
    void ReloadLines() override;

private:
    void ShowInvoiceRow();
    platform::db::DataListenerHandle invoiceRow_;
};

extern TInvoiceFrm* InvoiceFrm;
