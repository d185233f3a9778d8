#include "client/screens/UnpaidInvoiceFrmU.h"

#include "client/screens/InvoiceHeader.h"

#include <QLabel>
#include <QPushButton>

TUnpaidInvoiceFrm* UnpaidInvoiceFrm = nullptr;

TUnpaidInvoiceFrm::TUnpaidInvoiceFrm() : TClosingForm("Invoice") {
    const InvoiceHeaderControls header = BuildInvoiceHeader(*this);
    Status = header.status;
    Status->hide();
    AddBtn = header.addBtn;
    PayBtn = header.payBtn;
    DelInvoiceBtn = header.delInvoiceBtn;
}

// The global must not outlive the form when the application destroys its forms.
TUnpaidInvoiceFrm::~TUnpaidInvoiceFrm() {
    if (UnpaidInvoiceFrm == this) UnpaidInvoiceFrm = nullptr;
}

void TUnpaidInvoiceFrm::SetStatus(const std::string& text) {
    Status->setText(QString::fromStdString(text));
}
void TUnpaidInvoiceFrm::SetPayVisible(bool visible) { PayBtn->setVisible(visible); }
void TUnpaidInvoiceFrm::SetAddVisible(bool visible) { AddBtn->setVisible(visible); }
void TUnpaidInvoiceFrm::SetDeleteVisible(bool visible) { DelInvoiceBtn->setVisible(visible); }
