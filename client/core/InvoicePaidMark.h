#pragma once
// The database's payment step (MARK_INVOICE_PAID, db/rules.sql): the only way an invoice becomes
// paid. It marks the account's unpaid invoice and its lines paid once the lines settle it, and
// gives the invoice the totals of its lines.

#include <cstdint>
#include <string>

namespace platform::db {
class Connection;
}

// In the connection's open transaction, after the payment's lines are on the invoice. Throws
// TChangedElsewhere when nothing was marked: the invoice was paid meanwhile, or its lines no
// longer add up to what was paid.
void MarkInvoicePaid(platform::db::Connection& db, int32_t custID, int32_t invoice,
                     const std::string& pmtType);
