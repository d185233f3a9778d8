/*
 * Decides box states and list visibility from its arguments alone, so the caller must pass row
 * flags taken after the lists were reloaded.
 */
#include "client/screens/billing/LedgerRules.h"

LedgerBoxes BoxesAfterClick(LedgerBox box, LedgerBoxes now) {
    LedgerBoxes after;
    // A click that unchecks "Show All" gives false for all three boxes.
    after.ShowAll = box == LedgerBox::ShowAll && now.ShowAll;
    after.ShowPaid = box == LedgerBox::ShowPaid && now.ShowPaid;
    after.ShowUnpaid = box == LedgerBox::ShowUnpaid && now.ShowUnpaid;
    return after;
}

LedgerGrids GridsAfterRule(LedgerBox box, bool eventsHaveOpenLines) {
    LedgerGrids grids;
    grids.Invoices = box != LedgerBox::ShowUnpaid;
    grids.Events = box != LedgerBox::ShowPaid && eventsHaveOpenLines;
    return grids;
}

LedgerGrids GridsOnShow(bool anyEventRow, bool anyInvoiceRow) {
    return {anyInvoiceRow, anyEventRow};
}

std::string LedgerEmptyNote(const LedgerBoxes& boxes, bool eventsShown, bool anyInvoiceRow) {
    if (anyInvoiceRow) return {};
    if (boxes.ShowAll) return "No invoices.";
    if (boxes.ShowPaid) return "No paid invoices.";
    // Reached with no box checked as well as with "Show Unpaid".
    return eventsShown ? std::string() : std::string("Nothing is unpaid.");
}
