#include "client/screens/billing/InvoiceFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/ScreenNames.h"
#include "client/screens/kit/Formats.h"

#include <QLineEdit>
#include <QPushButton>

TInvoiceFrm* InvoiceFrm = nullptr;

// The header follows the invoice row wherever it is reloaded.
TInvoiceFrm::TInvoiceFrm() {
    DelInvoiceBtn->hide();
    invoiceRow_ =
        DoruMod->wInvoice.Listen([this](platform::db::DataChange, int) { ShowInvoiceRow(); });
}

const char* TInvoiceFrm::ScreenName() const {
    return screen_names::kInvoiceFrm;
}

void TInvoiceFrm::ShowInvoiceRow() {
    platform::db::Dataset& invoice = DoruMod->wInvoice;
    const bool row = invoice.Active() && !invoice.IsEmpty();
    InvoiceFld->setText(row ? QString::number(invoice.FieldByName("INVOICE").AsInteger())
                            : QString());
    DateFld->setText(row && !invoice.FieldByName("IDATE").IsNull()
                         ? RegionalShortDate(invoice.FieldByName("IDATE").AsDate())
                         : QString());
    // The total of the lines shown, which the payment pays (the stored total may be older).
    BalanceFld->setText(row ? RegionalMoney(AppObj->IBalance) : QString());
}

// A numbered invoice is never deleted (its number may be known elsewhere): only its lines are,
// one by one, while it is unpaid.
void TInvoiceFrm::SetDeleteVisible(bool) {
    DelInvoiceBtn->hide();
}
void TInvoiceFrm::DelInvoiceBtnClick() {}

// The name shown here, on the payment and on the confirmations is that of the invoice's own event,
// not of whichever event was loaded last; an event gone from the list keeps the invoice's memo.
void TInvoiceFrm::FormShow() {
    ReloadLines();
    platform::db::Dataset& invoice = DoruMod->wInvoice;
    const bool row = invoice.Active() && !invoice.IsEmpty();
    if (row && DoruMod->CVConnected) {  // no event is loaded while not connected
        AppObj->ProducerID = invoice.FieldByName("ProducerID").AsInteger();
        AppObj->Association = invoice.FieldByName("Association").AsString();
        AppObj->Event = invoice.FieldByName("Event").AsInteger();
        if (!AppObj->GetEvent()) AppObj->EName = invoice.FieldByName("IMemo").AsString();
    }
    ENameFld->setText(QString::fromStdString(AppObj->EName));
    BringToFront();
    if (!row) return;
    ProducerID = invoice.FieldByName("ProducerID").AsInteger();
    Association = invoice.FieldByName("Association").AsString();
    Event = invoice.FieldByName("Event").AsInteger();
    if (invoice.FieldByName("Paid").AsBoolean())
        ApplyPaidLayout();
    else
        ApplyOpenLineLayout();
    SetHorsesOn(ProducerID, Association, Event);
}

void TInvoiceFrm::ReloadLines() {
    AppObj->RefreshInvoice();
    ShowInvoiceRow();
}
