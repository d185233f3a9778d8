#pragma once
// The stored-invoice screen: one numbered invoice of the account with its lines and paid state.

#include "client/core/ClosingForm.h"
#include "client/core/InvoiceScreens.h"

#include <string>

class QLabel;
class QPushButton;

class TInvoiceFrm : public TClosingForm, public IInvoiceScreen {
public:
    TInvoiceFrm();
    ~TInvoiceFrm() override;

    // The event whose invoice is shown.
    int Event = 0;
    int ProducerID = 0;
    std::string Association;

    QLabel* Status = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* PayBtn = nullptr;
    QPushButton* DelInvoiceBtn = nullptr;

    void SetStatus(const std::string& text) override;
    void SetPayVisible(bool visible) override;
    void SetAddVisible(bool visible) override;
    void SetDeleteVisible(bool visible) override;
};

extern TInvoiceFrm* InvoiceFrm;
