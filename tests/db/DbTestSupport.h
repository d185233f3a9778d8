#pragma once
// Test support of the db suite: one empty database per test process on the local server, made
// with the client library directly (much faster than the full service schema, which these
// tests do not need) and dropped when the process ends.

#include <memory>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace dbtest {

// Parameters of the process's database; created on first use.
const platform::db::ConnectionParams& DatabaseParams();

// Settings of the local server with another database name (for connection-failure tests).
platform::db::ConnectionParams ServerParams(const std::string& database);

// Creates an empty UTF8 database at `path` on the local server.
void CreateDatabase(const platform::db::ConnectionParams& params);
// Drops the database; failures are ignored.
void DropDatabase(const platform::db::ConnectionParams& params);

// An open connection to the process's database.
std::unique_ptr<platform::db::Connection> Connect();

// A name unique to the running test, for the tables it creates: prefix + "_" + counter.
std::string UniqueName(const std::string& prefix);

// The number of rows the query returns in its first column (for checks from a second connection).
int64_t ScalarInt(platform::db::Connection& connection, const std::string& sql);

}  // namespace dbtest
