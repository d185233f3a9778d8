#include "client/screens/billing/UnpaidInvoiceFrmU.h"

#include <QLabel>

TUnpaidInvoiceFrm* UnpaidInvoiceFrm = nullptr;

// Open lines have no paid state: the status label stays hidden here.
TUnpaidInvoiceFrm::TUnpaidInvoiceFrm() { Status->hide(); }
