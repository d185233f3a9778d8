// Account services of the context object: sign-in, automatic sign-in, reload, e-mail check and
// new accounts. Passwords are kept in wNames only as salted slow hashes.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/SharedRequery.h"
#include "client/core/TextCase.h"
#include "platform/os/Clock.h"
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
    // Text the column cannot hold matches no account: refused here, not by a server error.
    if (!FitsTextColumn(Email, kEmailColumnLength) ||
        !FitsTextColumn(UPassword, kPasswordColumnLength))
        return false;
    names.SetSQL("select * from wNames where EMAIL = :EMAIL");
    names.ParamByName("EMAIL").SetString(LowerCaseText(Email));
    names.Open();

    // Exactly one row of this e-mail must carry the typed password.
    int matches = 0;
    int32_t matchedCustID = 0;
    std::string matchedHash;
    for (names.First(); !names.Eof(); names.Next()) {
        const std::string stored = names.FieldByName("UPassword").AsString();
        if (platform::os::VerifyPassword(UPassword, stored)) {
            ++matches;
            matchedCustID = names.FieldByName("CustID").AsInteger();
            matchedHash = stored;
        }
    }
    names.Close();
    if (matches != 1) return false;
    // A hash made with fewer rounds than today's is renewed while the password is at hand.
    if (platform::os::PasswordHashOutdated(matchedHash)) {
        Dataset renew(DoruMod->Corvella);
        renew.SetSQL(
            "update wNames set UPassword = :UPassword where CustID = :CustID and UPassword = "
            ":OldPassword");
        renew.ParamByName("UPassword").SetString(platform::os::HashPassword(UPassword));
        renew.ParamByName("CustID").SetInteger(matchedCustID);
        renew.ParamByName("OldPassword").SetString(matchedHash);
        renew.ExecSQL();
    }

    // Leave wNames open on the signed-in account's row.
    names.SetSQL("select * from wNames where CustID = :CustID");
    names.ParamByName("CustID").SetInteger(matchedCustID);
    names.Open();
    if (names.RecordCount() != 1) {
        names.Close();
        return false;
    }
    CustID = matchedCustID;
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
    names.SetSQL("select * from wNames where CustID = :CustID");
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
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "insert into wNames (EMail, UPassword, RName, isContract, Bank_Online, ACH_Commissions, "
        "Created, Restricted, BackOffice, Priv, Terms) values (:EMail, :UPassword, :RName, "
        ":isContract, :Bank_Online, :ACH_Commissions, :Created, :Restricted, :BackOffice, :Priv, "
        ":Terms)");
    q.ParamByName("EMail").SetString(Email);
    q.ParamByName("UPassword").SetString(platform::os::HashPassword(UPassword));
    q.ParamByName("RName").SetString(RName);
    q.ParamByName("isContract").SetBoolean(true);
    q.ParamByName("Bank_Online").SetBoolean(true);
    q.ParamByName("ACH_Commissions").SetBoolean(true);
    q.ParamByName("Created").SetDate(platform::os::Today());
    q.ParamByName("Restricted").SetBoolean(false);
    q.ParamByName("BackOffice").SetBoolean(false);
    q.ParamByName("Priv").SetString("Guest");
    q.ParamByName("Terms").SetString("Cash");
    q.ExecSQL();

    q.SetSQL("select * from wNames where Email = :Email");
    q.ParamByName("Email").SetString(Email);
    q.Open();
    if (q.IsEmpty()) return;
    // The new account's own row replaces whatever a previous account left in the profile.
    CustID = q.FieldByName("CustID").AsInteger();
    CopyProfile(*this, q);
    Use_Association = q.FieldByName("Use_Association").AsBoolean();
    EAssociation = q.FieldByName("EAssociation").AsString();
    Priv = q.FieldByName("Priv").AsString();
}
