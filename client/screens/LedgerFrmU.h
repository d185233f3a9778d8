#pragma once
// Ledger: the account's open journal lines per event and its invoices.

#include "client/core/ClosingForm.h"

class TLedgerFrm : public TClosingForm {
public:
    TLedgerFrm();
};

extern TLedgerFrm* LedgerFrm;
