#include "client/core/BillingRules.h"

#include <algorithm>

std::optional<int32_t> PairedLineToDelete(const JournalLineRef& deleted,
                                          const std::vector<PairCandidate>& order200) {
    if (!deleted.Race || order200.size() <= 1) return std::nullopt;
    std::optional<int32_t> lowest;
    for (const PairCandidate& line : order200)
        if (line.Child == deleted.Child && (!lowest || line.Rec < *lowest)) lowest = line.Rec;
    return lowest;
}

// Cents as usual; a finer part is shown whole, since the amount shown is the amount paid.
std::string AmountText(platform::db::Currency amount) {
    std::string text = amount.ToString(4);
    const std::size_t keep = text.size() - 2;  // the two decimals beyond the cents
    while (text.size() > keep && text.back() == '0') text.pop_back();
    return text;
}

std::string AmountChangedMessage(platform::db::Currency newAmount) {
    return "The amount due is now $" + AmountText(newAmount) + ". Press Make Payment to pay it.";
}

// An emptied edit is missing bank data: only the untouched mask stands for the stored number.
std::string ChequeAccountNumber(const std::string& editText, const std::string& storedNumber) {
    return AccountNumberToStore(editText, storedNumber);
}
