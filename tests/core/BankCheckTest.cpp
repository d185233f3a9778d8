#include "client/core/BankCheck.h"

#include <gtest/gtest.h>

namespace {

BankDetails Complete() { return {"First Prairie", "123456789", "Dana Demo", "000123456789", false}; }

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
    for (const auto& c : cases) EXPECT_EQ(BankDetailsProblem(c.details, c.use), c.expected) << c.what;
}

TEST(BankCheck, TheAccountNumberShowsItsLastFourDigitsAndAnUntouchedMaskKeepsIt) {
    EXPECT_EQ(MaskedAccountNumber("000123456789"), "****6789");
    EXPECT_EQ(MaskedAccountNumber("12"), "****12");
    EXPECT_EQ(MaskedAccountNumber(""), "");
    EXPECT_EQ(AccountNumberToStore("****6789", "000123456789"), "000123456789");
    EXPECT_EQ(AccountNumberToStore("55501234", "000123456789"), "55501234");
    EXPECT_EQ(AccountNumberToStore("", "000123456789"), "");
    EXPECT_EQ(AccountNumberToStore("4321", ""), "4321");
}

} // namespace
