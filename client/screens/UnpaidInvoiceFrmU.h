#pragma once
// The open-lines screen: the account's lines of one event that are not on an invoice yet.

#include "client/core/ClosingForm.h"
#include "client/core/InvoiceScreens.h"

#include <string>

class QLabel;
class QPushButton;

class TUnpaidInvoiceFrm : public TClosingForm, public IInvoiceScreen {
public:
    TUnpaidInvoiceFrm();
    ~TUnpaidInvoiceFrm() override;

    // The event whose open lines are shown, set by the screen that opens this one.
    int Event = 0;
    int ProducerID = 0;
    std::string Association;

    QLabel* Status = nullptr;  // kept hidden on this screen
    QPushButton* AddBtn = nullptr;
    QPushButton* PayBtn = nullptr;
    QPushButton* DelInvoiceBtn = nullptr;

    void SetStatus(const std::string& text) override;
    void SetPayVisible(bool visible) override;
    void SetAddVisible(bool visible) override;
    void SetDeleteVisible(bool visible) override;
};

extern TUnpaidInvoiceFrm* UnpaidInvoiceFrm;
