#include "client/screens/billing/DeleteInvoiceFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"

TDeleteInvoiceFrm* DeleteInvoiceFrm = nullptr;

TDeleteInvoiceFrm::TDeleteInvoiceFrm() : TConfirmationScreen("Delete Invoice", "Delete Invoice?") {}

void TDeleteInvoiceFrm::FormCreate() {
    AppObj->ReportElapsedTime("TDeleteInvoiceFrm.FormCreate Begin");
}

// The event is the one the invoice screen put into AppObj before opening this screen.
void TDeleteInvoiceFrm::YesBtnClick() {
    AppObj->DeleteOpenLines();
    AppObj->RefreshInvoices(false, false, true);
    ShowLedgerLeavingInvoices(*this, false);
}

void TDeleteInvoiceFrm::BackBtnClick() {
    HandOff(*this, screen_names::kLedgerFrm);
}
