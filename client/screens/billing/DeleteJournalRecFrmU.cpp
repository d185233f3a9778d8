/*
 * Asks before one journal line is deleted and, on yes or back alike, returns to the screen that
 * opened it.
 */
#include "client/screens/billing/DeleteJournalRecFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"

TDeleteJournalRecFrm* DeleteJournalRecFrm = nullptr;

TDeleteJournalRecFrm::TDeleteJournalRecFrm()
    : TConfirmationScreen("Delete Journal Record", "Delete Record?") {}

void TDeleteJournalRecFrm::FormCreate() {
    AppObj->ReportElapsedTime("TDeleteJournalRecFrm.FormCreate Begin");
}

void TDeleteJournalRecFrm::FormShow() {
    // The line is fixed when the question appears, so Yes deletes that one even if the journal's
    // current row moves meanwhile.
    line_ = AppObj->CurrentJournalLine();
    TConfirmationScreen::FormShow();
}

// A failing delete throws before the hand-off: the confirmation stays shown.
void TDeleteJournalRecFrm::YesBtnClick() {
    AppObj->DeleteJournalLine(line_);
    BackBtnClick();
}

void TDeleteJournalRecFrm::BackBtnClick() {
    // With no opener recorded, the unpaid invoice screen is the fallback.
    HandOff(*this, Opener.empty() ? screen_names::kUnpaidInvoiceFrm : Opener);
}
