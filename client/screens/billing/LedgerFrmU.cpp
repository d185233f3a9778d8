#include "client/screens/billing/LedgerFrmU.h"

TLedgerFrm* LedgerFrm = nullptr;

TLedgerFrm::TLedgerFrm() : TMenuScreen("Ledger") {}
