#pragma once
// The stored-invoice screen: one numbered invoice of the account with its lines and paid state.

#include "client/screens/billing/InvoiceHeader.h"

class TInvoiceFrm : public TInvoiceScreenForm {};

extern TInvoiceFrm* InvoiceFrm;
