#include "client/screens/InvoiceFrmU.h"

#include "client/screens/InvoiceHeader.h"

#include <QLabel>
#include <QPushButton>

TInvoiceFrm* InvoiceFrm = nullptr;

TInvoiceFrm::TInvoiceFrm() : TClosingForm("Invoice") {
    const InvoiceHeaderControls header = BuildInvoiceHeader(*this);
    Status = header.status;
    AddBtn = header.addBtn;
    PayBtn = header.payBtn;
    DelInvoiceBtn = header.delInvoiceBtn;
}

// The global must not outlive the form when the application destroys its forms.
TInvoiceFrm::~TInvoiceFrm() {
    if (InvoiceFrm == this) InvoiceFrm = nullptr;
}

void TInvoiceFrm::SetStatus(const std::string& text) { Status->setText(QString::fromStdString(text)); }
void TInvoiceFrm::SetPayVisible(bool visible) { PayBtn->setVisible(visible); }
void TInvoiceFrm::SetAddVisible(bool visible) { AddBtn->setVisible(visible); }
void TInvoiceFrm::SetDeleteVisible(bool visible) { DelInvoiceBtn->setVisible(visible); }
