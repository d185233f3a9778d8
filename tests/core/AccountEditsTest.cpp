// The account screens' writes against a real service database with the demo accounts: address,
// e-mail and password, bank details and the deletion of a membership.

#include "client/core/AccountEdits.h"
#include "client/core/BankCheck.h"
#include "tests/support/client/CoreFixture.h"

#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

using coretest::kDemoEmail;
using coretest::kDemoPassword;

namespace {

class AccountEdits : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<coretest::DataModuleFixture>("accountedits");
        DoruMod->CVConnected = true;
        AppObj->Email = kDemoEmail;
        AppObj->UPassword = kDemoPassword;
        ASSERT_TRUE(AppObj->SignIn());
    }
    void TearDown() override { fx.reset(); }

    // One column of demo@'s row as text, read with the owner's login (the client's login never
    // reads the password hash).
    std::string Stored(const std::string& column) const {
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        platform::db::Dataset q(other);
        q.SetSQL("select " + column + " from wNames where CustID = 1");
        q.Open();
        return q.FieldAt(0).AsString();
    }

    // A sign-in with another pair; the session's own e-mail and password are put back.
    bool SignsIn(const std::string& email, const std::string& password) {
        const std::string email0 = AppObj->Email, password0 = AppObj->UPassword;
        AppObj->Email = email;
        AppObj->UPassword = password;
        const bool ok = AppObj->SignIn();
        AppObj->Email = email0;
        AppObj->UPassword = password0;
        return ok;
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
};

TEST_F(AccountEdits, AddressIsOneUpdateOfTheAccountsRowAndReloads) {
    AccountNames names{"Dana D. Demo", "1 New Road", "Unit 2", "Canyon",
                       "TX",           "79015",      "USA",    "555-0199"};
    AppObj->SaveAccountNames(names);
    EXPECT_EQ(Stored("City"), "Canyon");
    EXPECT_EQ(Stored("Address2"), "Unit 2");
    EXPECT_EQ(fx->CountRows("select * from wNames where City = 'Canyon'"), 2);  // demo@ and guest@
    ASSERT_TRUE(AppObj->GetAccount());
    EXPECT_EQ(AppObj->RName, "Dana D. Demo");
    EXPECT_EQ(AppObj->Phone, "555-0199");

    names.City = std::string(61, 'c');  // wider than the column
    EXPECT_THROW(AppObj->SaveAccountNames(names), std::invalid_argument);
    EXPECT_EQ(Stored("City"), "Canyon");
}

TEST_F(AccountEdits, EmailAndPasswordChangeOnlyWithTheCurrentPassword) {
    const std::string hashBefore = Stored("UPassword");
    struct Refusal {
        const char* email;
        const char* current;
        const char* newPassword;
        const char* message;
    };
    const Refusal refusals[] = {
        {"new@tavrolan.test", "wrong", "fresh-pass", kCurrentPasswordWrong},
        {"new@tavrolan.test", "", "", kCurrentPasswordWrong},
        {"", kDemoPassword, "fresh-pass", kEmailMissing},
        {"   ", kDemoPassword, "", kEmailMissing},
        {"Producer@Tavrolan.test", kDemoPassword, "", kEmailInUse},  // another account's, any case
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(std::string(r.email) + " / " + r.current);
        EXPECT_EQ(AppObj->ChangeEmailPassword(r.email, r.current, r.newPassword), r.message);
        EXPECT_EQ(Stored("EMail"), kDemoEmail);
        EXPECT_EQ(Stored("UPassword"), hashBefore);
        EXPECT_EQ(AppObj->Email, kDemoEmail);
        EXPECT_EQ(AppObj->UPassword, kDemoPassword);
    }

    // Only the e-mail: stored lower-cased, the hash kept; the account's own address is no clash.
    EXPECT_EQ(AppObj->ChangeEmailPassword("Demo@X.Test", kDemoPassword, ""), "");
    EXPECT_EQ(Stored("EMail"), "demo@x.test");
    EXPECT_EQ(Stored("UPassword"), hashBefore);
    EXPECT_EQ(AppObj->Email, "demo@x.test");
    EXPECT_EQ(AppObj->ChangeEmailPassword("demo@x.test", kDemoPassword, ""), "");

    // A new password: a fresh hash, never the password itself; the new pair signs in, the old not.
    EXPECT_EQ(AppObj->ChangeEmailPassword("dana@tavrolan.test", kDemoPassword, "NewPass-1"), "");
    const std::string hashAfter = Stored("UPassword");
    EXPECT_NE(hashAfter, hashBefore);
    EXPECT_EQ(hashAfter.find("NewPass-1"), std::string::npos);
    EXPECT_EQ(hashAfter.rfind("pbkdf2_sha256$", 0), 0u);
    EXPECT_EQ(AppObj->UPassword, "NewPass-1");
    EXPECT_TRUE(SignsIn("dana@tavrolan.test", "NewPass-1"));
    EXPECT_FALSE(SignsIn("dana@tavrolan.test", kDemoPassword));
    EXPECT_FALSE(SignsIn(kDemoEmail, kDemoPassword));
}

TEST_F(AccountEdits, BankDetailsKeepAnUntouchedNumberAndRefuseBadOnes) {
    const std::string masked = MaskedAccountNumber(AppObj->Account_Number);
    ASSERT_EQ(masked, "****3456");

    // Savings alone: all five columns written, the untouched mask keeps the stored number.
    EXPECT_EQ(
        AppObj->SaveBankDetails({"Demo Savings Bank", "000000000", "Dana Demo", masked, true}), "");
    EXPECT_EQ(Stored("Account_Number"), "0000123456");
    EXPECT_EQ(Stored("case when Savings then 'yes' else 'no' end"), "yes");
    EXPECT_TRUE(AppObj->Savings);
    EXPECT_EQ(AppObj->Account_Number, "0000123456");

    struct Refusal {
        BankDetails typed;
        const char* message;
    };
    const Refusal refusals[] = {
        {{"Other Bank", "12345678", "Dana Demo", masked, false}, kBankRouteNot9Digits},
        {{"Other Bank", "12345678a", "Dana Demo", masked, false}, kBankRouteNot9Digits},
        {{"Other Bank", "123456789", "Dana Demo", "12-34", false}, kAccountNumberNotDigits},
        {{"Other Bank", "123456789", "", "1234", false}, kPaymentInfoIncomplete},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.typed.Bank_Route + " / " + r.typed.Account_Number);
        EXPECT_EQ(AppObj->SaveBankDetails(r.typed), r.message);
        EXPECT_EQ(Stored("Bank_Name"), "Demo Savings Bank");
        EXPECT_EQ(AppObj->Bank_Name, "Demo Savings Bank");
        EXPECT_EQ(AppObj->Bank_Route, "000000000");
        EXPECT_TRUE(AppObj->Savings);
    }

    // A typed number replaces the stored one; all four empty clear the details.
    EXPECT_EQ(AppObj->SaveBankDetails({"Other Bank", "123456789", "Dana Demo", "987654321", false}),
              "");
    EXPECT_EQ(Stored("Account_Number"), "987654321");
    EXPECT_EQ(Stored("Bank_Route"), "123456789");
    EXPECT_EQ(AppObj->SaveBankDetails({"", "", "", "", false}), "");
    EXPECT_EQ(Stored("coalesce(Bank_Name, '') || coalesce(Account_Number, '')"), "");
    EXPECT_EQ(AppObj->Account_Number, "");
}

TEST_F(AccountEdits, MembershipDeletionGoesByRecAndTheAccount) {
    fx->Execute(
        "insert into wMembers (REC, CUSTID, ASSOCIATION, MEMBER) values (500, 2, 'HDS', 'HDS-7')");
    fx->Execute(
        "insert into wMembers (REC, CUSTID, ASSOCIATION, MEMBER) values (501, 1, 'HDS', 'HDS-8')");
    const int before = fx->CountRows("select * from wMembers");
    for (const int rec : {0, -1, 500}) {  // never posted, nonsense, another account's
        AppObj->DeleteMembership(rec);
        EXPECT_EQ(fx->CountRows("select * from wMembers"), before) << rec;
    }
    AppObj->DeleteMembership(501);
    EXPECT_EQ(fx->CountRows("select * from wMembers"), before - 1);
    EXPECT_EQ(fx->CountRows("select * from wMembers where REC = 501"), 0);
}

}  // namespace
