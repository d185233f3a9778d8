// The account screens' writes: address and phone, e-mail and password, bank details, and the
// deletion of a membership. Each is one statement on the account's own row(s), which changes the
// row only while it still holds what the context object read; the context object takes the new
// values only once the statement went through.

#include "client/core/AccountEdits.h"
#include "client/core/AppUnits.h"
#include "client/core/BankCheck.h"
#include "client/core/ChangedElsewhere.h"
#include "client/core/DoruModU.h"
#include "client/core/TextCase.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>

using platform::db::Dataset;

namespace {

// True for an empty text as well, because all_of over nothing is true. Only spaces and tabs count
// as blank, so a text holding a line break is not blank here.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Each pair holds a pointer to a text and its column's length; the pointers spare copying the
// strings and need to stay valid only during the call. One text that is too long makes the whole
// result false, so callers report it without saying which. Lengths must not be negative: the cast
// would turn them into huge limits.
bool AllFit(std::initializer_list<std::pair<const std::string*, int>> texts) {
    return std::all_of(texts.begin(), texts.end(), [](const auto& t) {
        return FitsTextColumn(*t.first, static_cast<std::size_t>(t.second));
    });
}

// Goes out with the exception after the account has been read again, which is why it can say that
// the screen shows what is stored.
constexpr const char* kAccountChangedElsewhere =
    "Your account was just changed on another computer. The screen now shows what is stored; "
    "please make your change again.";

// Conditions that the columns still hold the texts the context object has (NULL reads as empty).
std::string StillAsRead(std::initializer_list<const char*> columns) {
    // For the column City this adds " and coalesce(City, '') = :OldCity". The text starts with "
    // and ", so it has to follow an existing where condition, and the caller must bind one Old
    // parameter for each column listed. Without the coalesce, a NULL column would equal nothing,
    // not even the empty text, and its row could not be updated.
    std::string sql;
    for (const char* column : columns)
        sql += std::string(" and coalesce(") + column + ", '') = :Old" + column;
    return sql;
}

}  // namespace

// Another computer changed the row since it was read: the context object takes what is stored.
void TAppObj::AccountChangedElsewhere() {
    // The reading comes before the throw, so whoever catches the exception already finds the
    // stored values in the context object. This method does not return normally, and its callers
    // count on that: nothing after their call runs.
    GetAccount();
    throw TChangedElsewhere(kAccountChangedElsewhere);
}

void TAppObj::SaveAccountNames(const AccountNames& names) {
    using namespace account_columns;
    // Checked before any statement is built, so a text that is too long reaches neither the row
    // nor the conditions.
    if (!AllFit({{&names.RName, kRName},
                 {&names.Address, kAddress},
                 {&names.Address2, kAddress2},
                 {&names.City, kCity},
                 {&names.State, kState},
                 {&names.Zip, kZip},
                 {&names.Country, kCountry},
                 {&names.Phone, kPhone}})) {
        throw std::invalid_argument(kAccountTextTooLong);
    }
    Dataset q(DoruMod->Corvella);
    // The old values are compared inside the update itself, not by a select beforehand, so no
    // other computer's change can slip in between the comparison and the write. A column added to
    // the set list also belongs in StillAsRead and needs its Old parameter bound below.
    q.SetSQL(
        "update vNames set RName = :RName, Address = :Address, Address2 = :Address2, City = :City, "
        "State = :State, Zip = :Zip, Country = :Country, Phone = :Phone where CustID = :CustID" +
        StillAsRead({"RName", "Address", "Address2", "City", "State", "Zip", "Country", "Phone"}));
    q.ParamByName("RName").SetString(names.RName);
    q.ParamByName("Address").SetString(names.Address);
    q.ParamByName("Address2").SetString(names.Address2);
    q.ParamByName("City").SetString(names.City);
    q.ParamByName("State").SetString(names.State);
    q.ParamByName("Zip").SetString(names.Zip);
    q.ParamByName("Country").SetString(names.Country);
    q.ParamByName("Phone").SetString(names.Phone);
    q.ParamByName("CustID").SetInteger(CustID);
    q.ParamByName("OldRName").SetString(RName);
    q.ParamByName("OldAddress").SetString(Address);
    q.ParamByName("OldAddress2").SetString(Address2);
    q.ParamByName("OldCity").SetString(City);
    q.ParamByName("OldState").SetString(State);
    q.ParamByName("OldZip").SetString(Zip);
    q.ParamByName("OldCountry").SetString(Country);
    q.ParamByName("OldPhone").SetString(Phone);
    q.ExecSQL();
    // With CustID and all the old texts as conditions, a count of 0 means that the row is gone or
    // that at least one of these columns was changed since it was read.
    if (q.RowsAffected() != 1) AccountChangedElsewhere();
}

std::string TAppObj::ChangeEmailPassword(const std::string& email,
                                         const std::string& currentPassword,
                                         const std::string& newPassword) {
    // The lower-case form is used for the checks, the database call and the context object alike,
    // so all three hold the same spelling.
    const std::string newEmail = LowerCaseText(email);
    if (Blank(newEmail)) return kEmailMissing;
    if (!FitsTextColumn(newEmail, account_columns::kEMail) ||
        !FitsTextColumn(newPassword, kPasswordColumnLength)) {
        return kAccountTextTooLong;
    }

    // The database checks the current password's key and stores the new one under its own cost.
    const std::string currentKey = OwnPasswordKey(currentPassword);
    // Without a key for the current password, ChangeSessionPassword is not called at all.
    if (currentKey.empty()) return kCurrentPasswordWrong;
    const std::string outcome = ChangeSessionPassword(currentKey, newEmail, newPassword);
    if (outcome == "IN_USE") return kEmailInUse;
    if (outcome == "LOCKED") return kSignInLocked;
    if (outcome == "BAD_EMAIL") return kEmailMissing;
    // Any answer other than the ones named above ends up here too, so an outcome newly added in
    // the database needs its own line before this one, or the user is told that the current
    // password is wrong.
    if (outcome != "OK") return kCurrentPasswordWrong;

    Email = newEmail;
    // An empty new password leaves the held one as it is, so the e-mail address can be changed
    // alone. An empty return value means success; the other returns carry the message to show.
    if (!newPassword.empty()) UPassword = newPassword;
    return {};
}

std::string TAppObj::SaveBankDetails(const BankDetails& typed) {
    BankDetails toStore = typed;
    // The number is settled first from the typed and the held one, because the checks, the length
    // test and the update below must all work on the value that will be stored, not on the typed
    // one.
    toStore.Account_Number = AccountNumberToStore(typed.Account_Number, Account_Number);
    const std::string problem = BankDetailsProblem(toStore, BankDetailsUse::Saving);
    if (!problem.empty()) return problem;
    using namespace account_columns;
    if (!AllFit({{&toStore.Bank_Name, kBank_Name},
                 {&toStore.Bank_Route, kBank_Route},
                 {&toStore.Account_Name, kAccount_Name},
                 {&toStore.Account_Number, kAccount_Number}})) {
        return kAccountTextTooLong;
    }

    Dataset q(DoruMod->Corvella);
    // Savings is compared directly because it is a boolean; StillAsRead puts '' in place of NULL,
    // which suits text columns only.
    q.SetSQL(
        "update vNames set Bank_Name = :Bank_Name, Bank_Route = :Bank_Route, Account_Name = "
        ":Account_Name, Account_Number = :Account_Number, Savings = :Savings where CustID = "
        ":CustID and Savings = :OldSavings" +
        StillAsRead({"Bank_Name", "Bank_Route", "Account_Name", "Account_Number"}));
    q.ParamByName("Bank_Name").SetString(toStore.Bank_Name);
    q.ParamByName("Bank_Route").SetString(toStore.Bank_Route);
    q.ParamByName("Account_Name").SetString(toStore.Account_Name);
    q.ParamByName("Account_Number").SetString(toStore.Account_Number);
    q.ParamByName("Savings").SetBoolean(toStore.Savings);
    q.ParamByName("CustID").SetInteger(CustID);
    q.ParamByName("OldBank_Name").SetString(Bank_Name);
    q.ParamByName("OldBank_Route").SetString(Bank_Route);
    q.ParamByName("OldAccount_Name").SetString(Account_Name);
    q.ParamByName("OldAccount_Number").SetString(Account_Number);
    q.ParamByName("OldSavings").SetBoolean(Savings);
    q.ExecSQL();
    // When the row no longer matches, this throws, so the assignments below are skipped and do not
    // overwrite the values just read again.
    if (q.RowsAffected() != 1) AccountChangedElsewhere();

    Bank_Name = toStore.Bank_Name;
    Bank_Route = toStore.Bank_Route;
    Account_Name = toStore.Account_Name;
    Account_Number = toStore.Account_Number;
    Savings = toStore.Savings;
    return {};
}

void TAppObj::DeleteMembership(int32_t Rec) const {
    // A row that was never stored has no positive number, so there is nothing to delete. CUSTID in
    // the condition keeps a number belonging to another account from deleting that account's row;
    // no match is not reported.
    if (Rec <= 0) return;
    Dataset q(DoruMod->Corvella);
    q.SetSQL("delete from VMEMBERS where REC = :REC and CUSTID = :CUSTID");
    q.ParamByName("REC").SetInteger(Rec);
    q.ParamByName("CUSTID").SetInteger(CustID);
    q.ExecSQL();
}
