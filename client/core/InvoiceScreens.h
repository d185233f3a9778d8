#pragma once
// What the invoice services of the context object change on the two invoice screens, without
// the core knowing the screens' classes: the screens register themselves at start-up.

#include <functional>
#include <string>

class IInvoiceScreen {
public:
    virtual ~IInvoiceScreen() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetPayVisible(bool visible) = 0;
    virtual void SetAddVisible(bool visible) = 0;
    virtual void SetDeleteVisible(bool visible) = 0;
};

// Each provider returns its screen, creating it (no owner) on first use.
struct InvoiceScreenProviders {
    std::function<IInvoiceScreen*()> storedInvoice;  // InvoiceFrm
    std::function<IInvoiceScreen*()> openLines;      // UnpaidInvoiceFrm
};

// Replaces the registered providers; empty providers unregister.
void RegisterInvoiceScreens(InvoiceScreenProviders providers);
// The screen, created when needed; null while nothing is registered.
IInvoiceScreen* StoredInvoiceScreen();
IInvoiceScreen* OpenLinesInvoiceScreen();

// Sets the status text and shows or hides the pay, add and delete-invoice buttons together.
void ShowInvoiceState(IInvoiceScreen& screen, const std::string& status, bool buttonsVisible);
