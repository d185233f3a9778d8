/*
 * Passes RegisterInvoiceScreens two factories, for InvoiceFrm and then UnpaidInvoiceFrm; neither
 * form is made until its factory is called.
 */
#include "client/screens/billing/InvoiceScreenForms.h"

#include "client/core/InvoiceScreens.h"
#include "client/screens/billing/InvoiceFrmU.h"
#include "client/screens/billing/UnpaidInvoiceFrmU.h"
#include "platform/ui/FormFactory.h"

void RegisterInvoiceScreenForms() {
    RegisterInvoiceScreens({
        [] { return static_cast<IInvoiceScreen*>(platform::ui::CreateForm(InvoiceFrm)); },
        [] { return static_cast<IInvoiceScreen*>(platform::ui::CreateForm(UnpaidInvoiceFrm)); },
    });
}
