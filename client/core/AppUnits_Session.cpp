// The database's binding of this attachment to the signed-in account. The service database shows
// an attachment only the rows of the account it is bound to. The client proves the password with
// a key derived from it under the account's stored salt and cost, which the database compares
// with its stored hash (the hash never leaves the database); the binding goes with the
// attachment, so every reconnection makes it again with the same proof.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "platform/os/PasswordHash.h"

#include <iostream>

using platform::db::Dataset;

namespace {

struct SaltAndCost {
    std::string salt;
    int iterations = 0;
};

std::vector<SaltAndCost> SaltsOf(const std::string& email) {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select Salt, Iterations from SIGN_IN_SALTS(:EMail)");
    q.ParamByName("EMail").SetString(email);
    q.Open();
    std::vector<SaltAndCost> salts;
    for (q.First(); !q.Eof(); q.Next())
        salts.push_back(
            {q.FieldByName("Salt").AsString(), q.FieldByName("Iterations").AsInteger()});
    return salts;
}

}  // namespace

std::string SessionOutcome(Dataset& q) {
    if (q.IsEmpty()) return {};
    std::string text = q.FieldByName("Outcome").AsString();
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string TAppObj::SignInKeys(const std::string& email, const std::string& password) const {
    std::string keys;
    bool first = true;
    for (const SaltAndCost& s : SaltsOf(email)) {
        if (!first) keys += ",";
        first = false;
        keys += platform::os::DerivePasswordKey(password, s.salt, s.iterations);
    }
    return keys;
}

TAppObj::SessionBinding TAppObj::BindSession(const std::string& email, const std::string& keys) {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select CustID, Outcome, Renew from SIGN_IN(:EMail, :Keys)");
    q.ParamByName("EMail").SetString(email);
    q.ParamByName("Keys").SetString(keys);
    q.Open();
    SessionBinding binding;
    if (q.IsEmpty()) return binding;
    binding.outcome = SessionOutcome(q);
    binding.custID = q.FieldByName("CustID").AsInteger();
    binding.renew = q.FieldByName("Renew").AsBoolean();
    if (binding.outcome == "OK") {
        sessionEmail_ = email;
        sessionKeys_ = keys;
    } else {
        ForgetSessionProof();
    }
    return binding;
}

int TAppObj::PasswordCost() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select Iterations from PASSWORD_COST");
    q.Open();
    return q.FieldByName("Iterations").AsInteger();
}

std::string TAppObj::OwnPasswordKey(const std::string& password) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select Salt, Iterations from SESSION_SALT");
    q.Open();
    if (q.IsEmpty()) return {};
    return platform::os::DerivePasswordKey(password, q.FieldByName("Salt").AsString(),
                                           q.FieldByName("Iterations").AsInteger());
}

std::string TAppObj::ChangeSessionPassword(const std::string& currentKey,
                                           const std::string& newEmail,
                                           const std::string& newPassword) {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select Outcome from CHANGE_EMAIL_PASSWORD(:CurrentKey, :NewEMail, :NewSalt, :NewKey)");
    q.ParamByName("CurrentKey").SetString(currentKey);
    q.ParamByName("NewEMail").SetString(newEmail);
    std::string newKey;
    if (newPassword.empty()) {
        q.ParamByName("NewSalt").Clear();
        q.ParamByName("NewKey").Clear();
    } else {
        const std::string salt = platform::os::NewPasswordSalt();
        newKey = platform::os::DerivePasswordKey(newPassword, salt, PasswordCost());
        q.ParamByName("NewSalt").SetString(salt);
        q.ParamByName("NewKey").SetString(newKey);
    }
    q.Open();
    const std::string outcome = SessionOutcome(q);
    // The address now belongs to this account alone, so its one key binds it again.
    if (outcome == "OK") {
        sessionEmail_ = newEmail;
        sessionKeys_ = newKey.empty() ? currentKey : newKey;
    }
    return outcome;
}

void TAppObj::RenewPasswordHash(const std::string& email, const std::string& password,
                                const std::string& keys) {
    // One account of the address: its key is the one that signed in.
    const bool single = keys.find(',') == std::string::npos;
    const std::string currentKey = single ? keys : OwnPasswordKey(password);
    if (ChangeSessionPassword(currentKey, email, password) == "OK" && !single)
        sessionKeys_ = SignInKeys(email, password);
}

void TAppObj::RebindSession() {
    if (sessionEmail_.empty()) return;
    try {
        const std::string email = sessionEmail_;
        if (BindSession(email, sessionKeys_).outcome != "OK")
            std::cerr << "The reconnected session could not sign in to its account again\n";
    } catch (const std::exception& e) {
        // The statement that needed the connection reports the failure itself.
        std::cerr << "The reconnected session could not sign in to its account again: " << e.what()
                  << "\n";
    }
}

void TAppObj::EndSession() {
    ForgetSessionProof();
    if (DoruMod == nullptr || !DoruMod->Corvella.Connected()) return;
    try {
        Dataset q(DoruMod->Corvella);
        q.SetSQL("execute procedure SIGN_OUT");
        q.ExecSQL();
    } catch (const std::exception& e) {
        // A connection that cannot sign out is closed, which ends the binding as well.
        std::cerr << "Signing out of the service database failed: " << e.what() << "\n";
        DoruMod->Corvella.Close();
    }
}

void TAppObj::ForgetSessionProof() {
    sessionEmail_.clear();
    sessionKeys_.clear();
}
