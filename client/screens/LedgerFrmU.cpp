/*
 * Builds the ledger screen from its caption, handed to the menu-screen base.
 */
#include "client/screens/LedgerFrmU.h"

TLedgerFrm* LedgerFrm = nullptr;

TLedgerFrm::TLedgerFrm() : TMenuScreen("Ledger") {}
