#include "client/screens/billing/InvoiceFrmU.h"

TInvoiceFrm* InvoiceFrm = nullptr;
