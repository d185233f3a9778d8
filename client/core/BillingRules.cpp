#include "client/core/BillingRules.h"

#include <algorithm>

std::optional<int32_t> PairedLineToDelete(const JournalLineRef& deleted, const std::vector<PairCandidate>& order200) {
    if (!deleted.Race || order200.size() <= 1) return std::nullopt;
    std::optional<int32_t> lowest;
    for (const PairCandidate& line : order200)
        if (line.Child == deleted.Child && (!lowest || line.Rec < *lowest)) lowest = line.Rec;
    return lowest;
}

std::string AmountText(platform::db::Currency amount) { return amount.ToString(2); }

std::string AmountChangedMessage(platform::db::Currency newAmount) {
    return "The amount due is now $" + AmountText(newAmount) + ". Press Make Payment to pay it.";
}

std::string ChequeAccountNumber(const std::string& editText, const std::string& storedNumber) {
    if (editText.empty()) return storedNumber;
    return AccountNumberToStore(editText, storedNumber);
}
