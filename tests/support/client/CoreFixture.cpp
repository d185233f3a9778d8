/*
 * Prepares a client-core test: the fixture derives installation settings from fresh database
 * parameters, builds the global data module from them and takes it down again. Signing in works
 * through the globals AppObj and DoruMod, so a fixture must be alive first. BindConnection instead
 * signs in a bare connection by deriving password keys and letting the database judge them. The
 * fixture's other methods each open a short-lived connection of their own, apart from the data
 * module's.
 */
#include "tests/support/client/CoreFixture.h"

#include "tests/support/LoopbackPort.h"

#include "platform/db/Dataset.h"
#include "platform/os/PasswordHash.h"
#include "platform/ui/FormRegistry.h"

#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace coretest {

void SignInAs(const std::string& email, const std::string& password) {
    AppObj->Email = email;
    AppObj->UPassword = password;
    // Signing in asks for the service's reachability, which these fixtures do not check.
    const bool connected = DoruMod->CVConnected;
    DoruMod->CVConnected = true;
    const bool signedIn = AppObj->SignIn();
    // Put back before the result is checked, so a refused sign-in also leaves the flag as the test
    // had it.
    DoruMod->CVConnected = connected;
    if (!signedIn) throw std::runtime_error("test sign-in as " + email + " failed");
}

void SignInAs(int32_t custID) {
    static const char* const kDemoEmails[] = {"demo@tavrolan.test", "producer@tavrolan.test",
                                              "guest@tavrolan.test", "coach@tavrolan.test"};
    // Keeps the index below inside the table: 1 becomes index 0 and 4 becomes index 3.
    if (custID < 1 || custID > 4) throw std::invalid_argument("not a demo account");
    SignInAs(kDemoEmails[custID - 1], kDemoPassword);
}

void BindConnection(platform::db::Connection& db, const std::string& email,
                    const std::string& password) {
    platform::db::Dataset salts(db);
    salts.SetSQL("select Salt, Iterations from SIGN_IN_SALTS(:EMail)");
    salts.ParamByName("EMail").SetString(email);
    salts.Open();
    std::string keys;
    // One key is derived per salt row and joined with commas, so two rows send "key1,key2" in a
    // single SIGN_IN call.
    for (salts.First(); !salts.Eof(); salts.Next()) {
        if (!keys.empty()) keys += ",";
        keys += platform::os::DerivePasswordKey(password, salts.FieldByName("Salt").AsString(),
                                                salts.FieldByName("Iterations").AsInteger());
    }
    platform::db::Dataset bind(db);
    bind.SetSQL("select Outcome from SIGN_IN(:EMail, :Keys)");
    bind.ParamByName("EMail").SetString(email);
    bind.ParamByName("Keys").SetString(keys);
    bind.Open();
    if (bind.FieldByName("Outcome").AsString() != "OK")
        throw std::runtime_error("the database refused to bind a test connection to " + email);
}

int ClosedLoopbackPort() {
    return testsupport::UnusedLoopbackPort();
}

DataModuleFixture::DataModuleFixture(const std::string& suite, bool demo,
                                     const std::function<void(InstallSettings&)>& adjust)
    : db(testsupport::FreshDatabaseParams(suite, demo)),
      settings(SettingsFor(db)),
      dialogs(platform::ui::Dialogs::InstallRecorder()) {
    // Only the settings can change here; db keeps the parameters that Execute and the other
    // helpers connect with.
    if (adjust) adjust(settings);
    DoruMod = new TDoruMod(settings);
    platform::ui::FormRegistry::AdoptGlobal(DoruMod);
    platform::ui::FormRegistry::RunCreate(*DoruMod);
}

DataModuleFixture::~DataModuleFixture() {
    // A test may have taken the data module down already. The members outlive this body, so the
    // settings, recorder and temporary folders still exist during the teardown.
    if (DoruMod != nullptr) DoruMod->FormDestroy();
    delete DoruMod;  // its global goes with it
}

void DataModuleFixture::Execute(const std::string& sql) const {
    platform::db::Connection other(testsupport::OwnerParams(db));
    other.Open();
    other.ExecuteImmediate(sql);
}

int DataModuleFixture::CountRows(const std::string& sql) const {
    // What the database holds, also where the client's login may not read (the bank cheques).
    platform::db::Connection other(testsupport::OwnerParams(db));
    other.Open();
    platform::db::Dataset q(other);
    q.SetSQL(sql);
    q.Open();
    // Counts result rows, so pass a query that selects the rows themselves: a "select count(*)"
    // gives 1 whatever it counted.
    return q.RecordCount();
}

platform::db::Date DataModuleFixture::ServerToday() const {
    platform::db::Connection other(db);
    other.Open();
    platform::db::Dataset q(other);
    // RDB$DATABASE holds exactly one row, so the query yields a single date.
    q.SetSQL("select CURRENT_DATE from RDB$DATABASE");
    q.Open();
    return q.FieldAt(0).AsDate();
}

void DataModuleFixture::AddAccount(int32_t custID, const std::string& email,
                                   const std::string& name) const {
    // One slow hash for all of them: every test account has the same password.
    static const std::string hash = platform::os::HashPassword(kDemoPassword);
    Execute("insert into wNames (CustID, EMail, UPassword, RName) values (" +
            std::to_string(custID) + ", '" + email + "', '" + hash + "', '" + name + "')");
}

}  // namespace coretest
