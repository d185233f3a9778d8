/*
 * Decides whether cheque data may be saved or paid with, and keeps the full account number out of
 * the edit. MaskedAccountNumber makes what the edit shows, TypedOverMask reduces the first change
 * to what was typed, and AccountNumberToStore tells the untouched mask from a new number by
 * building the mask again, so the edit must show exactly that text.
 */
#include "client/core/BankCheck.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::string BankDetailsProblem(const BankDetails& details, BankDetailsUse use) {
    const std::string texts[] = {Trimmed(details.Bank_Name), Trimmed(details.Bank_Route),
                                 Trimmed(details.Account_Name), Trimmed(details.Account_Number)};
    const auto emptyCount = std::count_if(std::begin(texts), std::end(texts),
                                          [](const std::string& t) { return t.empty(); });
    // Only saving lets four empty texts through; one to three empty ones are refused for both
    // uses.
    if (use == BankDetailsUse::Saving && emptyCount == 4) return {};
    if (emptyCount > 0) return kPaymentInfoIncomplete;
    if (texts[1].size() != 9 || !AllDigits(texts[1])) return kBankRouteNot9Digits;
    if (!AllDigits(texts[3])) return kAccountNumberNotDigits;
    return {};
}

std::string MaskedAccountNumber(const std::string& accountNumber) {
    if (accountNumber.empty()) return {};
    // Four trailing digits of a short number would be the whole of it.
    if (accountNumber.size() <= kShownAccountDigits) return "****";
    // "123456789" has 9 characters, so substr(5) gives "6789".
    return "****" + accountNumber.substr(accountNumber.size() - kShownAccountDigits);
}

std::string AccountNumberToStore(const std::string& editText, const std::string& storedNumber) {
    if (!storedNumber.empty() && editText == MaskedAccountNumber(storedNumber)) return storedNumber;
    return editText;
}

std::string TypedOverMask(const std::string& mask, const std::string& text) {
    std::size_t prefix = 0;
    while (prefix < mask.size() && prefix < text.size() && mask[prefix] == text[prefix]) ++prefix;
    std::size_t suffix = 0;
    // The suffix stops where the prefix ended, so no character counts twice: typing "6" to make
    // "****66789" gives prefix 5, suffix 3 and the result "6".
    while (suffix < mask.size() - prefix && suffix < text.size() - prefix &&
           mask[mask.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    return text.substr(prefix, text.size() - prefix - suffix);
}
