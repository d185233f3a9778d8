#pragma once
// The updater's connections: the service database, the update server's echo and, for a desktop
// application, its local database named by the registry.

#include "common/InstallSettings.h"
#include "platform/db/Connection.h"

#include <string>

// Where the registry says the local database is.
struct LocalDatabaseLocation {
    std::string protocol, host, port, path, name;
};

// "local" in any case, or empty: a file opened by the embedded engine.
bool IsLocalProtocol(const std::string& protocol);
// The database name as the registry values build it: host/port:name, or path followed by name.
std::string DatabaseServerName(const LocalDatabaseLocation& location);
// Connection parameters for that name: no host for the local form.
platform::db::ConnectionParams LocalDatabaseParams(const LocalDatabaseLocation& location,
                                                   const std::string& user,
                                                   const std::string& password);

inline constexpr const char* kRegistryKey = "SOFTWARE\\Tavrolan";

class TServerMod {
public:
    explicit TServerMod(InstallSettings settings);

    platform::db::Connection KXDatabase;
    platform::db::Connection Corvella;

    std::string DBPort, DBHost, DBPath, DBProtocol, DBServerType, DBServer, DBName;
    bool DBConnected = false;
    bool CVConnected = false;
    std::string GraphDir, MediaDir, TempDir, TimerDir;

    bool EchoServer();
    bool InitCorvella();
    bool InitDatabase();
    bool ReadDatabase_REG();

    const InstallSettings& Settings() const { return settings_; }

private:
    InstallSettings settings_;
};
