#pragma once
// Pure rules of the journal lines and their totals.

#include "platform/db/Currency.h"
#include "platform/db/Values.h"

#include <optional>

#include <vector>

// The money of one journal line: what it charges and what it pays.
struct JournalLineAmounts {
    platform::db::Currency Credit;
    platform::db::Currency Debit;
};

struct JournalTotals {
    platform::db::Currency Charges;  // sum of the credits
    platform::db::Currency Payment;  // sum of the debits
    platform::db::Currency Balance;  // charges - payment
};

// The totals of an invoice or of an event's open lines.
JournalTotals TotalOfLines(const std::vector<JournalLineAmounts>& lines);

// The charge of a journal line whose quantity was changed: its unit price times the quantity.
// None for a line without a unit price (the column's 0 or NULL) or without a quantity: its charge
// stays as it is.
std::optional<platform::db::Currency> ChargeForQuantity(const platform::db::Value& price,
                                                        const platform::db::Value& quantity);

inline constexpr const char* kLineNotDeletable = "This line cannot be deleted.";

// Whether the user may delete a journal line of his own account: only a charge that is neither
// fixed nor paid. A payment line (any debit, or a payment type) is never deleted. NULL counts as
// false, zero or empty.
bool MayDeleteLine(const platform::db::Value& fixed, const platform::db::Value& paid,
                   const platform::db::Value& debit, const platform::db::Value& pmtType);

// The whole numbers a quantity may take.
inline constexpr int kMinQuantity = 1;
inline constexpr int kMaxQuantity = 9999;
inline constexpr const char* kQuantityRefused =
    "The quantity must be a whole number from 1 to 9999.";
