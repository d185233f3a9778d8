#pragma once
// The ledger's three filter boxes act as one choice: what a click on one of them does to the
// other boxes and to the two lists.

#include <string>

enum class LedgerBox { ShowAll, ShowUnpaid, ShowPaid };

struct LedgerBoxes {
    bool ShowAll = true;
    bool ShowPaid = false;
    bool ShowUnpaid = false;
    bool operator==(const LedgerBoxes&) const = default;
};

struct LedgerGrids {
    bool Invoices = false;
    bool Events = false;
    bool operator==(const LedgerGrids&) const = default;
};

// The boxes after a click on `box`: the other two are unchecked, the clicked one keeps the
// state the click gave it.
LedgerBoxes BoxesAfterClick(LedgerBox box, LedgerBoxes now);

// The lists shown after the rule of `box` ran and the lists were reloaded: the invoice list is
// hidden only by "Show Unpaid"; the event buttons are hidden by "Show Paid" and whenever no event
// has open lines.
LedgerGrids GridsAfterRule(LedgerBox box, bool eventsHaveOpenLines);

// On showing the ledger: each list is shown when it holds a row.
LedgerGrids GridsOnShow(bool anyEventRow, bool anyInvoiceRow);

// The line shown in the invoice list's place when that place shows nothing: what the boxes list
// found no invoice ("Show Paid": no paid one), or, with the invoices hidden by "Show Unpaid",
// neither an event button nor an unpaid invoice is there. Empty when the list shows rows.
std::string LedgerEmptyNote(const LedgerBoxes& boxes, bool eventsShown, bool anyInvoiceRow);
