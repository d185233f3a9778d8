#pragma once
// Hands the two invoice screens to the core's invoice services (created on first use).

void RegisterInvoiceScreenForms();
