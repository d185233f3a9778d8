#pragma once
// Test support: the local servers' settings and fresh service databases on the running server.

#include "common/InstallSettings.h"
#include "platform/db/Connection.h"

#include <string>

namespace testsupport {

// The folder of the running local servers ($TAVROLAN_RUN, else .run of the source tree).
std::string RunDir();
// The installation settings the servers wrote ($TAVROLAN_CONF, else RunDir()/tavrolan.conf).
InstallSettings Settings();
// Parameters to reach the given database (alias or path) on the running server with the owner's
// login (RunDir()/secrets; the settings file holds only the client's). Throws std::runtime_error
// when the servers were not started.
platform::db::ConnectionParams ServerParams(const std::string& database);
// Installation settings that point at the given database; everything else as the set-up wrote it.
InstallSettings SettingsFor(const platform::db::ConnectionParams& db);
// The same database with the owner's login, for what the client's login may not do (DDL).
platform::db::ConnectionParams OwnerParams(const platform::db::ConnectionParams& db);
// Makes a new database from db/ (schema and procedures) as the owner, gives the client's login
// its rights there (db/grant-client.sh) and returns the parameters to reach it with the client's
// login, as the client would. With demo set, the demo data is loaded too. Throws
// std::runtime_error on failure.
platform::db::ConnectionParams FreshDatabaseParams(const std::string& suiteName, bool demo = false);
// Runs an SQL script file with isql against the database of the parameters.
void RunSqlScript(const platform::db::ConnectionParams& params, const std::string& scriptPath);
// Path of a file in the source tree.
std::string SourcePath(const std::string& relative);

}  // namespace testsupport
