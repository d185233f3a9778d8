#include "client/screens/InvoiceFrmU.h"

TInvoiceFrm* InvoiceFrm = nullptr;

// The global must not outlive the form when the application destroys its forms.
TInvoiceFrm::~TInvoiceFrm() {
    if (InvoiceFrm == this) InvoiceFrm = nullptr;
}
