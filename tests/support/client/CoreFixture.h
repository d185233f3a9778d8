#pragma once
// Fixture pieces for the client-core tests: a fresh service database with the demo data, the
// user's folders in a temporary tree, and the message-box recorder.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "common/InstallSettings.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogRecorder.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/client/TempUserFolders.h"

#include <functional>
#include <memory>
#include <string>

namespace coretest {

inline constexpr const char* kDemoEmail = "demo@tavrolan.test";
inline constexpr const char* kDemoPassword = "demo2026";

using testsupport::SettingsFor;

// Signs the data module in as a demo account (1 demo@, 2 producer@, 3 guest@, 4 coach@; every
// one's password is kDemoPassword), as the sign-in screen does: the database then shows this
// session that account's rows alone. Throws when the sign-in fails.
void SignInAs(int32_t custID);
void SignInAs(const std::string& email, const std::string& password);
// Binds a connection of the test's own (the client's login: another computer, another account)
// to an account as the client's sign-in does, so that it reaches that account's rows. Throws when
// the database refuses.
void BindConnection(platform::db::Connection& db, const std::string& email,
                    const std::string& password = kDemoPassword);

// A port on loopback where nothing listens.
int ClosedLoopbackPort();

// The data module and context object on a database of their own, without the other forms.
class DataModuleFixture {
public:
    // `adjust` changes the installation settings before the data module reads them.
    explicit DataModuleFixture(const std::string& suite, bool demo = true,
                               const std::function<void(InstallSettings&)>& adjust = {});
    ~DataModuleFixture();

    platform::db::ConnectionParams db;
    InstallSettings settings;
    std::unique_ptr<platform::ui::DialogRecorder> dialogs;

    // Runs a statement on a connection of its own with the owner's login (test set-up, DDL too).
    void Execute(const std::string& sql) const;
    // The rows the query returns, read with the owner's login.
    int CountRows(const std::string& sql) const;
    // The database server's day (its CURRENT_DATE), which dates the money rows.
    platform::db::Date ServerToday() const;
    // Adds an account of the test's own with the owner's login, its password kDemoPassword, for
    // SignInAs(email, kDemoPassword).
    void AddAccount(int32_t custID, const std::string& email, const std::string& name) const;

private:
    TempUserFolders folders_;
};

}  // namespace coretest
