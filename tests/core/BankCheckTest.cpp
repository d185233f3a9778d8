/*
 * Checks the rules for bank details and for a masked account number by calling plain functions on
 * fixed values, with no database or screen. One table runs the same rule for paying and for
 * saving, which differ on a wholly empty record. The other tests follow a number from its mask,
 * through an edit of that mask, to the number that is kept.
 */
#include "client/core/BankCheck.h"

#include <gtest/gtest.h>

namespace {

// A record that passes for both uses. The broken records below start from it and spoil one field,
// so a wrong answer points to one rule.
BankDetails Complete() {
    return {"First Prairie", "123456789", "Dana Demo", "000123456789", false};
}

struct ProblemCase {
    const char* what;
    BankDetails details;
    BankDetailsUse use;
    std::string expected;
};

TEST(BankCheck, OneRuleForTheBankScreenAndThePayment) {
    BankDetails noName = Complete();
    noName.Bank_Name = "  ";
    BankDetails shortRoute = Complete();
    shortRoute.Bank_Route = "12345678";
    BankDetails letterRoute = Complete();
    letterRoute.Bank_Route = "12345678a";
    BankDetails dashedAccount = Complete();
    dashedAccount.Account_Number = "0001-2345";
    const ProblemCase cases[] = {
        {"complete, paying", Complete(), BankDetailsUse::Paying, ""},
        {"complete, saving", Complete(), BankDetailsUse::Saving, ""},
        {"all empty clears", BankDetails{}, BankDetailsUse::Saving, ""},
        {"all empty cannot pay", BankDetails{}, BankDetailsUse::Paying, kPaymentInfoIncomplete},
        {"blank name, paying", noName, BankDetailsUse::Paying, kPaymentInfoIncomplete},
        {"blank name, saving", noName, BankDetailsUse::Saving, kPaymentInfoIncomplete},
        {"8-digit route", shortRoute, BankDetailsUse::Saving, kBankRouteNot9Digits},
        {"letter in route", letterRoute, BankDetailsUse::Paying, kBankRouteNot9Digits},
        {"dash in account", dashedAccount, BankDetailsUse::Paying, kAccountNumberNotDigits},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BankDetailsProblem(c.details, c.use), c.expected) << c.what;
}

TEST(BankCheck, TheAccountNumberShowsItsLastFourDigitsAndAnUntouchedMaskKeepsIt) {
    struct Case {
        const char* number;
        const char* mask;
    };
    // Five digits are the shortest number that shows any: "12345" gives "****2345", while "1234"
    // would be shown whole and so gives stars alone.
    const Case masks[] = {
        {"000123456789", "****6789"},
        {"12345", "****2345"},
        {"1234", "****"},  // a short number shows none of its digits
        {"12", "****"},
        {"7", "****"},
        {"", ""},
    };
    for (const Case& c : masks) EXPECT_EQ(MaskedAccountNumber(c.number), c.mask) << c.number;
    // An edit equal to the stored number's mask gives back the stored number. Any other text
    // replaces it, the empty one too, which is how a number is cleared.
    EXPECT_EQ(AccountNumberToStore("****6789", "000123456789"), "000123456789");
    EXPECT_EQ(AccountNumberToStore("****", "1234"), "1234");
    EXPECT_EQ(AccountNumberToStore("55501234", "000123456789"), "55501234");
    EXPECT_EQ(AccountNumberToStore("", "000123456789"), "");
    EXPECT_EQ(AccountNumberToStore("4321", ""), "4321");
}

// The first change to a shown mask keeps only what it put in: the mask never reaches the check.
TEST(BankCheck, TypingIntoTheMaskStartsTheNumberAnew) {
    struct Case {
        const char* what;
        const char* text;  // the edit after the change
        const char* kept;
    };
    const Case cases[] = {
        {"appended", "****34567", "7"},
        {"inside the stars", "**7**3456", "7"},
        {"inside the digits", "****34756", "7"},
        {"before the mask", "7****3456", "7"},
        {"all selected and replaced", "7", "7"},
        {"pasted over a selection", "**99993456", "9999"},
        {"backspace", "****345", ""},
        {"all deleted", "", ""},
    };
    // What is kept is the text between the parts still matching the mask: "**99993456" begins with
    // "**" and ends with "3456", which leaves "9999". A backspace adds nothing, so the result is
    // empty.
    for (const Case& c : cases) EXPECT_EQ(TypedOverMask("****3456", c.text), c.kept) << c.what;
    EXPECT_EQ(TypedOverMask("****", "****5"), "5");
}

}  // namespace
