// Sign-in, automatic sign-in, account reload, e-mail check and new accounts against a real
// service database with the demo accounts.

#include "tests/support/client/CoreFixture.h"

#include "platform/db/Dataset.h"
#include "platform/os/PasswordHash.h"

#include <gtest/gtest.h>

using coretest::kDemoEmail;
using coretest::kDemoPassword;

namespace {

// Builds a new DataModuleFixture for each test and drops it afterwards. Some tests depend on that
// fresh state, for instance by expecting CustID to be 0 without having set it.
class AccountServices : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<coretest::DataModuleFixture>("accounts");
        // Set by hand because SignIn and EmailExists give false while it is off, whatever the
        // database holds.
        DoruMod->CVConnected = true;
    }
    void TearDown() override { fx.reset(); }

    std::unique_ptr<coretest::DataModuleFixture> fx;
};

TEST_F(AccountServices, SignInFollowsTheCaseRulesAndNeedsExactlyOneMatchingRow) {
    // A second account with the demo e-mail and the same password makes sign-in ambiguous;
    // one with another password does not.
    const std::string sameHash = platform::os::HashPassword("twins-pass");
    // The twins share both address and password, so two rows match and sign-in must refuse. The
    // shared rows below have the same address but different passwords, so only one of them matches
    // and sign-in succeeds.
    fx->Execute("insert into wNames (EMail, UPassword, RName) values ('twin@tavrolan.test', '" +
                sameHash + "', 'Twin A')");
    fx->Execute("insert into wNames (EMail, UPassword, RName) values ('twin@tavrolan.test', '" +
                platform::os::HashPassword("twins-pass") + "', 'Twin B')");
    fx->Execute("insert into wNames (EMail, UPassword, RName) values ('shared@tavrolan.test', '" +
                platform::os::HashPassword("first") + "', 'Shared First')");
    fx->Execute("insert into wNames (EMail, UPassword, RName) values ('shared@tavrolan.test', '" +
                platform::os::HashPassword("second") + "', 'Shared Second')");

    struct Case {
        std::string email, password;
        bool signedIn;
        // Left empty where the name is not checked.
        std::string name;  // RName loaded on success
    };
    // The refused texts fail for different reasons: 90 letters plus the 14 of the domain part make
    // 104 characters, too long for the column; C3 28 is a lead byte without its continuation; ED
    // A0 80 encodes a surrogate, which UTF-8 forbids.
    const Case cases[] = {
        {kDemoEmail, kDemoPassword, true, ""},
        {"DEMO@Tavrolan.TEST", kDemoPassword, true, ""},  // e-mail compared lower-cased
        {kDemoEmail, "DEMO2026", false, ""},              // password exact
        {kDemoEmail, "", false, ""},
        {"", kDemoPassword, false, ""},
        {"nobody@tavrolan.test", kDemoPassword, false, ""},
        {"twin@tavrolan.test", "twins-pass", false, ""},  // two matching rows
        {"shared@tavrolan.test", "second", true, "Shared Second"},
        // Text the e-mail column cannot take matches nobody and reaches no server.
        {std::string(90, 'a') + "@tavrolan.test", kDemoPassword, false, ""},
        {"d\xC3\x28mo@tavrolan.test", kDemoPassword, false, ""},
        {"demo\xED\xA0\x80@tavrolan.test", kDemoPassword, false, ""},
        {kDemoEmail, std::string(201, 'p'), false, ""},
    };
    DoruMod->wChildren.Open();  // a server error would reconnect and so close it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email + " / " + c.password);
        // Both are reset in each round, so that an earlier success cannot pass for this one and a
        // refusal can be seen to leave them alone.
        AppObj->CustID = 0;
        AppObj->RName = "unchanged";
        AppObj->Email = c.email;
        AppObj->UPassword = c.password;
        EXPECT_EQ(AppObj->SignIn(), c.signedIn);
        if (c.signedIn) {
            EXPECT_GT(AppObj->CustID, 0);
            if (!c.name.empty()) {
                EXPECT_EQ(AppObj->RName, c.name);
            }
            // After a success wNames stays open on the one matching row; after a refusal it is
            // closed.
            EXPECT_TRUE(DoruMod->wNames.Active());
            EXPECT_EQ(DoruMod->wNames.RecordCount(), 1);
            EXPECT_EQ(DoruMod->wNames.FieldByName("CustID").AsInteger(), AppObj->CustID);
        } else {
            EXPECT_EQ(AppObj->CustID, 0);
            EXPECT_EQ(AppObj->RName, "unchanged");
            EXPECT_FALSE(DoruMod->wNames.Active());
        }
    }
    EXPECT_TRUE(DoruMod->wChildren.Active());
    // A refused sign-in is reported by the return value alone, with no dialog.
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
}

TEST_F(AccountServices, SignInRenewsAnOlderHashInTheSameStep) {
    // The second argument is the iteration count, given here so that the stored hash differs from
    // what the current setting would make.
    const std::string older = platform::os::HashPassword("old-pass", 100000);
    fx->Execute("insert into wNames (EMail, UPassword, RName) values ('old@tavrolan.test', '" +
                older + "', 'Old')");
    // Read with the owner's login: the client's login never reads a password hash.
    auto storedHash = [&] {
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        platform::db::Dataset q(other);
        q.SetSQL("select UPassword from wNames where EMail = 'old@tavrolan.test'");
        q.Open();
        return q.FieldByName("UPassword").AsString();
    };

    AppObj->Email = "old@tavrolan.test";
    AppObj->UPassword = "wrong";
    EXPECT_FALSE(AppObj->SignIn());
    EXPECT_EQ(storedHash(), older) << "a failed sign-in changes nothing";

    AppObj->UPassword = "old-pass";
    ASSERT_TRUE(AppObj->SignIn());
    const std::string renewed = storedHash();
    // Searching backwards from position 0 can match only at the start, so this tests the prefix:
    // the algorithm followed by the current iteration count.
    EXPECT_EQ(
        renewed.rfind(
            "pbkdf2_sha256$" + std::to_string(platform::os::kPasswordHashIterations) + "$", 0),
        0u)
        << renewed;
    EXPECT_TRUE(platform::os::VerifyPassword("old-pass", renewed));

    // The renewed hash signs in and stays as it is.
    AppObj->CustID = 0;
    ASSERT_TRUE(AppObj->SignIn());
    // CustID was zeroed above, so a positive value must come from this second sign-in.
    EXPECT_GT(AppObj->CustID, 0);
    // The whole text is compared, so hashing the password again would show even with the same
    // iteration count.
    EXPECT_EQ(storedHash(), renewed);
}

TEST_F(AccountServices, SignInWhileNotConnectedChangesNothing) {
    // Undoes what SetUp switched on. The credentials are valid, so only the missing connection can
    // explain the refusal, and wNames staying closed shows that no query was opened.
    DoruMod->CVConnected = false;
    AppObj->Email = kDemoEmail;
    AppObj->UPassword = kDemoPassword;
    EXPECT_FALSE(AppObj->SignIn());
    EXPECT_EQ(AppObj->CustID, 0);
    EXPECT_FALSE(DoruMod->wNames.Active());
}

TEST_F(AccountServices, LogInSignsInOnlyWhenStayingSignedInWasChosen) {
    AppObj->Email = kDemoEmail;
    AppObj->UPassword = kDemoPassword;
    AppObj->StayLoggedIn = false;
    EXPECT_FALSE(AppObj->LogIn());
    EXPECT_FALSE(AppObj->LoggedIn);
    EXPECT_FALSE(DoruMod->wNames.Active()) << "no query without the choice";

    AppObj->StayLoggedIn = true;
    EXPECT_TRUE(AppObj->LogIn());
    EXPECT_TRUE(AppObj->LoggedIn);

    // LoggedIn is still true from the step before, so a failed automatic sign-in has to clear it
    // and not merely leave it alone.
    AppObj->UPassword = "changed elsewhere";
    EXPECT_FALSE(AppObj->LogIn());
    EXPECT_FALSE(AppObj->LoggedIn);
}

TEST_F(AccountServices, GetAccountReloadsTheProfileButNotTheSessionFields) {
    AppObj->Email = kDemoEmail;
    AppObj->UPassword = kDemoPassword;
    ASSERT_TRUE(AppObj->SignIn());
    const int custID = AppObj->CustID;
    // Changes the row behind the client's back. RName and ECity must be picked up by the reload,
    // while EAssociation and Priv must keep the values from sign-in although the row now says
    // otherwise.
    fx->Execute(
        "update wNames set RName = 'Renamed', ECity = 'Ocala', EAssociation = 'XYZ', "
        "Priv = 'Admin' where CustID = " +
        std::to_string(custID));
    // Changed only in memory, so a reload that also took the e-mail from the row would overwrite
    // it.
    AppObj->Email = "kept@tavrolan.test";
    const std::string association = AppObj->EAssociation;
    const std::string priv = AppObj->Priv;

    EXPECT_TRUE(AppObj->GetAccount());
    EXPECT_EQ(AppObj->RName, "Renamed");
    EXPECT_EQ(AppObj->ECity, "Ocala");
    EXPECT_EQ(AppObj->Email, "kept@tavrolan.test");
    EXPECT_EQ(AppObj->EAssociation, association);
    EXPECT_EQ(AppObj->Priv, priv);

    // No row has this number. The query still runs, so wNames ends up open but empty, unlike after
    // a refused sign-in, and the fields in memory stay as they were.
    AppObj->CustID = 999999;
    AppObj->RName = "stays";
    EXPECT_FALSE(AppObj->GetAccount());
    EXPECT_EQ(AppObj->RName, "stays");
    EXPECT_TRUE(DoruMod->wNames.Active());
    EXPECT_TRUE(DoruMod->wNames.IsEmpty());
}

TEST_F(AccountServices, EmailExistsComparesTheStoredAddressExactly) {
    struct Case {
        std::string email;
        bool connected;
        bool exists;
    };
    // Unlike SignIn, this check does not lower-case what was typed, so a capital D is enough to
    // miss the stored address. The entry without a connection is false for an address that does
    // exist: false therefore does not prove that an address is free.
    const Case cases[] = {
        {kDemoEmail, true, true},
        {"Demo@tavrolan.test", true, false},  // stored lower case; the check takes it as it stands
        {"nobody@tavrolan.test", true, false},
        {"", true, false},
        {kDemoEmail, false, false},
        {std::string(101, 'd'), true, false},     // longer than the column: no server error
        {"demo\xFF@tavrolan.test", true, false},  // not UTF-8
    };
    DoruMod->wChildren.Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        // Cleared in each round, because the cases that find nothing expect it to be empty and the
        // first one fills it.
        AppObj->ErrorMsg.clear();
        AppObj->Email = c.email;
        DoruMod->CVConnected = c.connected;
        EXPECT_EQ(AppObj->EmailExists(), c.exists);
        EXPECT_EQ(AppObj->ErrorMsg, c.exists ? "Email already exists, please sign-in!" : "");
    }
    EXPECT_TRUE(DoruMod->wChildren.Active()) << "no server error, so no reconnection";
}

TEST_F(AccountServices, NewAccountStoresAHashAndLoadsItsOwnRow) {
    // Whatever a previous account left in the context object must not carry over.
    AppObj->ECity = "Previous City";
    AppObj->Bank_Name = "Previous Bank";
    AppObj->Email = "new.user@tavrolan.test";
    AppObj->RName = "New User";
    AppObj->UPassword = "s3cret!";
    AppObj->NewAccount();

    ASSERT_GT(AppObj->CustID, 0);
    // Neither field was given for the new account, so both must come back empty from the row just
    // inserted instead of keeping the values set above.
    EXPECT_EQ(AppObj->ECity, "");
    EXPECT_EQ(AppObj->Bank_Name, "");
    EXPECT_EQ(AppObj->Priv, "Guest");

    platform::db::Connection other(testsupport::OwnerParams(fx->db));  // the hash too
    other.Open();
    platform::db::Dataset row(other);
    row.SetSQL("select * from wNames where CustID = :CustID");
    row.ParamByName("CustID").SetInteger(AppObj->CustID);
    row.Open();
    ASSERT_EQ(row.RecordCount(), 1);
    // Two checks are needed: the column must not hold the password as typed, and what it holds
    // must still verify against it.
    EXPECT_NE(row.FieldByName("UPassword").AsString(), "s3cret!");
    EXPECT_TRUE(platform::os::VerifyPassword("s3cret!", row.FieldByName("UPassword").AsString()));
    // The test sets none of these three, so they are the values a new account starts with.
    EXPECT_EQ(row.FieldByName("Terms").AsString(), "Cash");
    EXPECT_TRUE(row.FieldByName("isContract").AsBoolean());
    EXPECT_FALSE(row.FieldByName("Restricted").AsBoolean());

    // And it signs in.
    const int custID = AppObj->CustID;
    AppObj->CustID = 0;
    // Email and UPassword are not set again: NewAccount leaves the typed password in AppObj, so
    // this sign-in can use it at once. CustID was zeroed, so getting the same number back shows
    // that the new row was found.
    EXPECT_TRUE(AppObj->SignIn());
    EXPECT_EQ(AppObj->CustID, custID);
}

TEST_F(AccountServices, NewAccountForAnAddressInUseInsertsNothing) {
    const int before = fx->CountRows("select * from wNames");
    AppObj->CustID = 0;
    AppObj->Email = kDemoEmail;
    AppObj->RName = "Impostor";
    AppObj->UPassword = "other";
    // Returns nothing, so a refusal shows only in CustID staying 0 and in ErrorMsg, which carries
    // the same text as EmailExists. The row count shows that nothing was inserted under the other
    // name.
    AppObj->NewAccount();
    EXPECT_EQ(AppObj->CustID, 0);
    EXPECT_EQ(AppObj->ErrorMsg, "Email already exists, please sign-in!");
    EXPECT_EQ(fx->CountRows("select * from wNames"), before);
}

}  // namespace
