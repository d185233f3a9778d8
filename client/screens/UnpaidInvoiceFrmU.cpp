#include "client/screens/UnpaidInvoiceFrmU.h"

#include <QLabel>

TUnpaidInvoiceFrm* UnpaidInvoiceFrm = nullptr;

// Open lines have no paid state: the status label stays hidden here.
TUnpaidInvoiceFrm::TUnpaidInvoiceFrm() { Status->hide(); }

// The global must not outlive the form when the application destroys its forms.
TUnpaidInvoiceFrm::~TUnpaidInvoiceFrm() {
    if (UnpaidInvoiceFrm == this) UnpaidInvoiceFrm = nullptr;
}
