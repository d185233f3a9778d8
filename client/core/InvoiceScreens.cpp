/*
 * Holds one program-wide set of providers through which the invoice screens are reached, so
 * registration must precede the first request for a screen.
 */
#include "client/core/InvoiceScreens.h"

#include <utility>

namespace {

InvoiceScreenProviders& Providers() {
    // Built on first call, so registration does not depend on the order of static initialisation.
    static InvoiceScreenProviders providers;
    return providers;
}

}  // namespace

void RegisterInvoiceScreens(InvoiceScreenProviders providers) {
    Providers() = std::move(providers);
}

IInvoiceScreen* StoredInvoiceScreen() {
    // Calling an empty std::function would throw, hence the test.
    return Providers().storedInvoice ? Providers().storedInvoice() : nullptr;
}

IInvoiceScreen* OpenLinesInvoiceScreen() {
    return Providers().openLines ? Providers().openLines() : nullptr;
}

void ShowInvoiceState(IInvoiceScreen& screen, const std::string& status, bool buttonsVisible) {
    screen.SetStatus(status);
    screen.SetDeleteVisible(buttonsVisible);
    screen.SetAddVisible(buttonsVisible);
    screen.SetPayVisible(buttonsVisible);
}
