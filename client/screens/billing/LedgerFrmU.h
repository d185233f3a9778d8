#pragma once
// Ledger: the account's open journal lines per event and its invoices.

#include "client/screens/kit/ToolBarScreen.h"

class TLedgerFrm : public TMenuScreen {
public:
    TLedgerFrm();
};

extern TLedgerFrm* LedgerFrm;
