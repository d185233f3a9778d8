/*
 * Totals journal lines and decides a line's new charge and whether it may be deleted. Column
 * values arrive as variants, so a NULL or a value of another type fails the get_if test and counts
 * as absent.
 */
#include "client/core/InvoiceMath.h"

#include <cstdint>

JournalTotals TotalOfLines(const std::vector<JournalLineAmounts>& lines) {
    JournalTotals totals;
    for (const JournalLineAmounts& line : lines) {
        totals.Charges += line.Credit;
        totals.Payment += line.Debit;
    }
    // Credits of 30 and 20 with a debit of 45 leave a balance of 5; overpayment makes it negative.
    totals.Balance = totals.Charges - totals.Payment;
    return totals;
}

std::optional<platform::db::Currency> ChargeForQuantity(const platform::db::Value& price,
                                                        const platform::db::Value& quantity) {
    const auto* unit = std::get_if<platform::db::Currency>(&price);
    const auto* count = std::get_if<int32_t>(&quantity);
    // A price of 2.50 and a quantity of 3 give 7.50; the quantity's range is not checked here.
    if (unit == nullptr || *unit == platform::db::Currency{} || count == nullptr)
        return std::nullopt;
    return *unit * *count;
}

namespace {

bool IsTrue(const platform::db::Value& v) {
    const auto* b = std::get_if<bool>(&v);
    return b != nullptr && *b;
}

bool IsPaymentAmount(const platform::db::Value& v) {
    const auto* amount = std::get_if<platform::db::Currency>(&v);
    // A negative debit counts as a payment too.
    return amount != nullptr && *amount != platform::db::Currency{};
}

bool IsFilledText(const platform::db::Value& v) {
    const auto* text = std::get_if<std::string>(&v);
    // Text made only of spaces counts as empty.
    return text != nullptr && text->find_first_not_of(' ') != std::string::npos;
}

}  // namespace

bool MayDeleteLine(const platform::db::Value& fixed, const platform::db::Value& paid,
                   const platform::db::Value& debit, const platform::db::Value& pmtType) {
    return !IsTrue(fixed) && !IsTrue(paid) && !IsPaymentAmount(debit) && !IsFilledText(pmtType);
}
