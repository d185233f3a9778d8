#pragma once
// The electronic-cheque data of an account and the one check both the bank-details screen and the
// cheque payment apply to it. The account number is shown only by its last four digits.

#include <cstddef>
#include <string>

struct BankDetails {
    std::string Bank_Name;
    std::string Bank_Route;
    std::string Account_Name;
    std::string Account_Number;
    bool Savings = false;
};

enum class BankDetailsUse {
    Saving,  // the bank screen: all four texts empty clears the details
    Paying,  // a payment: every text must be there
};

inline constexpr const char* kPaymentInfoIncomplete =
    "Unable to process, payment information incomplete!";
inline constexpr const char* kBankRouteNot9Digits = "Bank Route must be 9 digits.";
inline constexpr const char* kAccountNumberNotDigits = "Account Number must be digits only.";

// Empty when the details may be used so; otherwise the message to show the user. Surrounding
// blanks do not count as text.
std::string BankDetailsProblem(const BankDetails& details, BankDetailsUse use);

inline constexpr std::size_t kShownAccountDigits = 4;

// What an edit shows for a stored account number: its last four digits after asterisks
// ("****6789"); a number of four digits or fewer shows only "****", an empty one nothing.
std::string MaskedAccountNumber(const std::string& accountNumber);

// The first change made to an edit that shows the mask starts a new number: only what was typed
// or pasted stays (the text the change put between the mask's untouched ends). A deletion leaves
// it empty.
std::string TypedOverMask(const std::string& mask, const std::string& text);

// The number to store: the stored one while the edit still shows its mask, else what was typed.
std::string AccountNumberToStore(const std::string& editText, const std::string& storedNumber);
