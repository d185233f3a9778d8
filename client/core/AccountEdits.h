#pragma once
// What the account screens write into the signed-in account's wNames row, the widths of those
// columns (the edits are limited to them) and the messages of a refused change.

#include <string>

// The address part of the account row, in the order the account screen shows it.
struct AccountNames {
    std::string RName;
    std::string Address;
    std::string Address2;
    std::string City;
    std::string State;
    std::string Zip;
    std::string Country;
    std::string Phone;
};

// Characters each column of wNames holds.
namespace account_columns {
inline constexpr int kRName = 100;
inline constexpr int kAddress = 100;
inline constexpr int kAddress2 = 100;
inline constexpr int kCity = 60;
inline constexpr int kState = 30;
inline constexpr int kZip = 20;
inline constexpr int kCountry = 60;
inline constexpr int kPhone = 30;
inline constexpr int kEMail = 100;
inline constexpr int kBank_Name = 100;
inline constexpr int kBank_Route = 30;
inline constexpr int kAccount_Name = 100;
inline constexpr int kAccount_Number = 30;
}  // namespace account_columns

inline constexpr const char* kEmailMissing = "Enter an e-mail address.";
inline constexpr const char* kEmailInUse = "This e-mail is already used by another account.";
inline constexpr const char* kCurrentPasswordWrong = "The current password is not correct.";
// The database takes no sign-in of an account for five minutes after five failed ones.
inline constexpr const char* kSignInLocked =
    "Too many failed sign-ins: please wait five minutes and try again.";
inline constexpr const char* kAccountTextTooLong =
    "A text is too long for its field or not valid text.";
