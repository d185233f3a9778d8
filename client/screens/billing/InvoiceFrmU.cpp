#include "client/screens/billing/InvoiceFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/ScreenNames.h"
#include "client/screens/kit/Formats.h"

#include <QLineEdit>

TInvoiceFrm* InvoiceFrm = nullptr;

// The header follows the invoice row wherever it is reloaded.
TInvoiceFrm::TInvoiceFrm() {
    invoiceRow_ = DoruMod->wInvoice.Listen([this](platform::db::DataChange, int) { ShowInvoiceRow(); });
}

const char* TInvoiceFrm::ScreenName() const { return screen_names::kInvoiceFrm; }

void TInvoiceFrm::ShowInvoiceRow() {
    platform::db::Dataset& invoice = DoruMod->wInvoice;
    const bool row = invoice.Active() && !invoice.IsEmpty();
    InvoiceFld->setText(row ? QString::number(invoice.FieldByName("INVOICE").AsInteger()) : QString());
    DateFld->setText(row && !invoice.FieldByName("IDATE").IsNull() ? RegionalShortDate(invoice.FieldByName("IDATE").AsDate())
                                                                  : QString());
    BalanceFld->setText(row ? RegionalMoney(invoice.FieldByName("BALANCE").AsCurrency()) : QString());
}

void TInvoiceFrm::FormShow() {
    ENameFld->setText(QString::fromStdString(AppObj->EName));
    AppObj->RefreshInvoice();
    ShowInvoiceRow();
    BringToFront();
    platform::db::Dataset& invoice = DoruMod->wInvoice;
    if (!invoice.Active() || invoice.IsEmpty()) return;
    ProducerID = invoice.FieldByName("ProducerID").AsInteger();
    Association = invoice.FieldByName("Association").AsString();
    Event = invoice.FieldByName("Event").AsInteger();
    if (invoice.FieldByName("Paid").AsBoolean())
        ApplyPaidLayout();
    else
        ApplyOpenLineLayout();
    SetHorsesOn(ProducerID, Association, Event);
}
