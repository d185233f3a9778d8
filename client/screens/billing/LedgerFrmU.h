#pragma once
// Ledger: one button per event with open journal lines, and the account's invoices filtered by
// three boxes that act as one choice.

#include "client/core/ScreenArrival.h"
#include "client/screens/billing/LedgerRules.h"
#include "client/screens/kit/ToolBarScreen.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace platform::ui {
class TDbGrid;
class TLayoutGrid;
}  // namespace platform::ui

class TLedgerFrm : public TMenuScreen, public TakesArrival {
public:
    TLedgerFrm();

    QCheckBox* ShowAllCk = nullptr;
    QCheckBox* ShowUnpaidCk = nullptr;
    QCheckBox* ShowPaidCk = nullptr;
    QScrollArea* ScrollBox = nullptr;
    platform::ui::TLayoutGrid* UnPaidInvoicesLayoutGrid = nullptr;
    platform::ui::TDbGrid* InvoicesGrid = nullptr;
    QLabel* EmptyNote = nullptr;  // in the invoice list's place when it finds nothing

    // A user's click on a box: its rule, once.
    void ShowAllCkClick() { RunBoxRule(LedgerBox::ShowAll); }
    void ShowUnpaidCkClick() { RunBoxRule(LedgerBox::ShowUnpaid); }
    void ShowPaidCkClick() { RunBoxRule(LedgerBox::ShowPaid); }
    void InvoicesGridClick();
    void UnpaidGridButtonClick(int recNo);

    // "Show All" becomes the one box checked (after a payment); no rule runs.
    void CheckShowAllOnly();
    void Arrive(const ScreenArrival& arrival) override;

protected:
    void FormShow() override;

private:
    LedgerBoxes Boxes() const;
    void SetBoxes(const LedgerBoxes& boxes);
    void Reload();
    void ShowGrids(const LedgerGrids& grids);
    void RunBoxRule(LedgerBox box);
    QVBoxLayout* column_ = nullptr;
};

extern TLedgerFrm* LedgerFrm;
