// Account services of the context object: sign-in, automatic sign-in, reload, e-mail check and
// new accounts. Passwords are kept in wNames only as salted slow hashes, which the client never
// reads: it proves a password to the database (AppUnits_Session.cpp).

#include "client/core/AccountEdits.h"
#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/SharedRequery.h"
#include "client/core/TextCase.h"
#include "platform/os/PasswordHash.h"

using platform::db::Dataset;

namespace {

// The profile and address columns that both SignIn and GetAccount copy.
void CopyProfile(TAppObj& app, Dataset& row) {
    app.RName = row.FieldByName("RName").AsString();
    app.Address = row.FieldByName("Address").AsString();
    app.Address2 = row.FieldByName("Address2").AsString();
    app.City = row.FieldByName("City").AsString();
    app.State = row.FieldByName("State").AsString();
    app.Zip = row.FieldByName("Zip").AsString();
    app.Country = row.FieldByName("Country").AsString();
    app.Phone = row.FieldByName("Phone").AsString();
    app.Use_Category = row.FieldByName("Use_Category").AsBoolean();
    app.ECategory = row.FieldByName("ECategory").AsString();
    app.EType = row.FieldByName("EType").AsString();
    app.Use_Location = row.FieldByName("Use_Location").AsBoolean();
    app.ECity = row.FieldByName("ECity").AsString();
    app.EState = row.FieldByName("EState").AsString();
    app.Bank_Name = row.FieldByName("Bank_Name").AsString();
    app.Bank_Route = row.FieldByName("Bank_Route").AsString();
    app.Account_Name = row.FieldByName("Account_Name").AsString();
    app.Account_Number = row.FieldByName("Account_Number").AsString();
    app.Savings = row.FieldByName("Savings").AsBoolean();
    app.Producer = row.FieldByName("Producer").AsBoolean();
}

}  // namespace

bool TAppObj::SignIn() {
    if (!ServiceConnected()) return false;
    Dataset& names = DoruMod->wNames;
    names.Close();
    ErrorMsg.clear();
    // Text the column cannot hold matches no account: refused here, not by a server error.
    if (!FitsTextColumn(Email, kEmailColumnLength) ||
        !FitsTextColumn(UPassword, kPasswordColumnLength))
        return false;
    const std::string email = LowerCaseText(Email);
    const std::string keys = SignInKeys(email, UPassword);
    // The database binds this attachment when exactly one account of the address takes the key.
    const SessionBinding binding = BindSession(email, keys);
    if (binding.outcome == "LOCKED") ErrorMsg = kSignInLocked;
    if (binding.outcome != "OK") return false;
    // A hash made with less than the database's cost is renewed while the password is at hand.
    if (binding.renew) RenewPasswordHash(email, UPassword, keys);

    // Leave wNames open on the signed-in account's row.
    names.SetSQL("select * from vNames where CustID = :CustID");
    names.ParamByName("CustID").SetInteger(binding.custID);
    names.Open();
    if (names.RecordCount() != 1) {
        names.Close();
        EndSession();
        return false;
    }
    CustID = binding.custID;
    CopyProfile(*this, names);
    Use_Association = names.FieldByName("Use_Association").AsBoolean();
    EAssociation = names.FieldByName("EAssociation").AsString();
    Priv = names.FieldByName("Priv").AsString();
    SaveIni();
    return true;
}

bool TAppObj::LogIn() {
    LoggedIn = StayLoggedIn ? SignIn() : false;
    return LoggedIn;
}

bool TAppObj::GetAccount() {
    Dataset& names = DoruMod->wNames;
    names.Close();
    names.SetSQL("select * from vNames where CustID = :CustID");
    names.ParamByName("CustID").SetInteger(CustID);
    names.Open();
    if (names.RecordCount() != 1) return false;
    CopyProfile(*this, names);
    return true;
}

bool TAppObj::EmailExists() {
    if (Email.empty() || !ServiceConnected()) return false;
    if (!FitsTextColumn(Email, kEmailColumnLength)) return false;
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select * from CHECK_EMAIL_INUSE(:Email)");
    q.ParamByName("Email").SetString(Email);
    q.Open();
    if (!q.IsEmpty() && q.FieldByName("Email_Out").AsString() == Email) {
        ErrorMsg = "Email already exists, please sign-in!";
        return true;
    }
    return false;
}

bool TAppObj::LogonUser() {
    return true;
}

void TAppObj::NewAccount() {
    if (!FitsTextColumn(Email, kEmailColumnLength) || !FitsTextColumn(RName, kNameColumnLength) ||
        !FitsTextColumn(UPassword, kPasswordColumnLength)) {
        return;
    }
    if (EmailExists()) return;
    // The database stores the key under its own cost and binds this attachment to the account.
    const std::string salt = platform::os::NewPasswordSalt();
    const std::string key = platform::os::DerivePasswordKey(UPassword, salt, PasswordCost());
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select CustID, Outcome from CREATE_ACCOUNT(:EMail, :RName, :Salt, :PasswordKey)");
    q.ParamByName("EMail").SetString(Email);
    q.ParamByName("RName").SetString(RName);
    q.ParamByName("Salt").SetString(salt);
    q.ParamByName("PasswordKey").SetString(key);
    q.Open();
    const std::string outcome = SessionOutcome(q);
    if (outcome == "IN_USE") ErrorMsg = "Email already exists, please sign-in!";
    if (outcome != "OK") return;
    const int32_t newCustID = q.FieldByName("CustID").AsInteger();
    ForgetSessionProof();
    sessionEmail_ = Email;
    sessionKeys_ = key;

    q.Close();
    q.SetSQL("select * from vNames where CustID = :CustID");
    q.ParamByName("CustID").SetInteger(newCustID);
    q.Open();
    if (q.IsEmpty()) return;
    // The new account's own row replaces whatever a previous account left in the profile.
    CustID = q.FieldByName("CustID").AsInteger();
    CopyProfile(*this, q);
    Use_Association = q.FieldByName("Use_Association").AsBoolean();
    EAssociation = q.FieldByName("EAssociation").AsString();
    Priv = q.FieldByName("Priv").AsString();
}
