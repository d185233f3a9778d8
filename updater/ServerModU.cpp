/*
 * Opens the updater's two database connections and reports success as a bool, kept in CVConnected
 * and DBConnected as well. The service database has its parameters from construction and is opened
 * only after the update server answers the echo. The local one is set up in steps: registry values
 * are read into the members, turned into connection parameters, and the connection is opened with
 * a transaction already started. The script step relies on that transaction.
 */
#include "updater/ServerModU.h"

#include "common/EchoServer.h"
#include "platform/os/Registry.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cctype>
#include <charconv>

bool IsLocalProtocol(const std::string& protocol) {
    std::string lower = protocol;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.empty() || lower == "local";
}

// Path and name are joined as they are, so the path must bring its own trailing separator:
// "/data/" and "shop.fdb" give "/data/shop.fdb". The remote form of host "db1", port "3050" and
// name "shop" is "db1/3050:shop".
std::string DatabaseServerName(const LocalDatabaseLocation& location) {
    if (IsLocalProtocol(location.protocol)) return location.path + location.name;
    return location.host + "/" + location.port + ":" + location.name;
}

platform::db::ConnectionParams LocalDatabaseParams(const LocalDatabaseLocation& location,
                                                   const std::string& user,
                                                   const std::string& password) {
    platform::db::ConnectionParams params;
    params.user = user;
    params.password = password;
    if (IsLocalProtocol(location.protocol)) {
        params.host.clear();
        params.port = 0;
        params.database = location.path + location.name;
        return params;
    }
    params.host = location.host;
    int port = 0;
    const char* end = location.port.data() + location.port.size();
    const auto result = std::from_chars(location.port.data(), end, port);
    // The port counts only if the whole text is a number from 1 to 65535. "3050" gives 3050, while
    // "", "3050x" and "70000" give 0 rather than an error.
    params.port =
        result.ec == std::errc() && result.ptr == end && port > 0 && port <= 65535 ? port : 0;
    params.database = location.name;
    return params;
}

// Only the service database can be set up here; the local one needs registry values, which
// InitDatabase reads.
TServerMod::TServerMod(InstallSettings settings) : settings_(std::move(settings)) {
    Corvella.SetParams(CorvellaParams(settings_));
}

bool TServerMod::EchoServer() {
    return ::EchoServer(settings_.updateEchoHost, settings_.echoPort);
}

// Can be called again: it closes the old connection first. A failed open is silent and shows only
// in the result, unlike InitDatabase, which tells the user.
bool TServerMod::InitCorvella() {
    CVConnected = false;
    Corvella.Close();
    if (!EchoServer()) return false;
    try {
        Corvella.Open();
        CVConnected = Corvella.Connected();
    } catch (const std::exception&) {
        CVConnected = false;
    }
    return CVConnected;
}

bool TServerMod::InitDatabase() {
    DBConnected = false;
    KXDatabase.Close();
    if (!ReadDatabase_REG()) return false;
    const LocalDatabaseLocation location{DBProtocol, DBHost, DBPort, DBPath, DBName};
    try {
        // The same bounds as the service database: a stalled server holds the run no longer.
        platform::db::ConnectionParams params =
            LocalDatabaseParams(location, settings_.localDbUser, settings_.localDbPassword);
        params.connectTimeoutSeconds = settings_.dbConnectTimeoutSeconds;
        params.statementTimeoutSeconds = settings_.dbStatementTimeoutSeconds;
        KXDatabase.SetParams(params);
        KXDatabase.Open();
        DBConnected = KXDatabase.Connected();
        // CommitLocal begins with a commit, so a transaction has to be open before the script step
        // starts.
        if (DBConnected) KXDatabase.StartTransaction();
    } catch (const std::exception& e) {
        // Closed before the message box, so no half-open connection is held while the user reads
        // it.
        KXDatabase.Close();
        DBConnected = false;
        // The database's own reason under the caption line, so the user can act on it.
        platform::ui::Dialogs::ShowMessage("Unable to connect to " + DBName + "!\n" + e.what());
    }
    return DBConnected;
}

// Returns false only when the key can't be opened, and the members then keep their former values.
// DBServer is built last because it is made from the values read above it.
bool TServerMod::ReadDatabase_REG() {
    const auto key = platform::os::RegistryKey::OpenReadOnly(settings_.registryFile, kRegistryKey);
    if (!key) return false;
    DBPort = key->ReadString("DBPort");
    DBHost = key->ReadString("DBHost");
    DBName = key->ReadString("DBName");
    DBPath = key->ReadString("DBPath");
    DBProtocol = key->ReadString("DBProtocol");
    DBServerType = key->ReadString("DBServerType");
    GraphDir = key->ReadString("GraphDir");
    MediaDir = key->ReadString("MediaDir");
    TempDir = key->ReadString("TempDir");
    TimerDir = key->ReadString("TimerDir");
    DBServer = DatabaseServerName({DBProtocol, DBHost, DBPort, DBPath, DBName});
    return true;
}
