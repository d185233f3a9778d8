#pragma once
// What both invoice screens share: the event they show, and the header band with the status
// label and the three buttons stacked at the right, which the invoice services set.

#include "client/screens/kit/ClosingForm.h"
#include "client/core/InvoiceScreens.h"

#include <string>

class QLabel;
class QPushButton;

class TInvoiceScreenForm : public TClosingForm, public IInvoiceScreen {
public:
    TInvoiceScreenForm();

    // The event whose invoice or open lines are shown, set by the screen that opens this one.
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
