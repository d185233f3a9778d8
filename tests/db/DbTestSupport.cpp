/*
 * Gives the db tests a database of their own and small helpers to reach it. The first call for its
 * parameters creates the file through the client library's C interface, and later calls reuse the
 * same record. A test environment registered before main drops it after the last test. Connections
 * made by the helpers go through the platform's own Connection class.
 */
#include "tests/db/DbTestSupport.h"

#include <gtest/gtest.h>
#include <ibase.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "platform/db/NativeHandles.h"
#include "tests/support/TestDatabase.h"

namespace dbtest {

namespace {

std::string Target(const platform::db::ConnectionParams& p) {
    return p.host + "/" + std::to_string(p.port) + ":" + p.database;
}

// Builds the binary parameter block of the client library: a version byte, then items made of a
// tag, a one-byte length and the value. The length byte limits a value to 255 bytes.
std::string LoginDpb(const platform::db::ConnectionParams& p, bool forCreate) {
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    const auto add = [&dpb](char tag, const std::string& v) {
        dpb += tag;
        dpb += static_cast<char>(v.size());
        dpb += v;
    };
    add(isc_dpb_user_name, p.user);
    add(isc_dpb_password, p.password);
    if (forCreate) {
        add(isc_dpb_set_db_charset, "UTF8");
        dpb += static_cast<char>(isc_dpb_sql_dialect);
        dpb += static_cast<char>(4);
        // The value is a four-byte integer, low byte first, so it is dialect 3. The explicit
        // length keeps the zero bytes, where a plain literal would stop at the first one.
        dpb += std::string("\x03\x00\x00\x00", 4);
    }
    return dpb;
}

std::string StatusText(const ISC_STATUS* status) {
    char line[512];
    std::string text;
    // fb_interpret moves this pointer on through the status vector at each call and returns 0 when
    // no message is left.
    const ISC_STATUS* p = status;
    while (fb_interpret(line, sizeof line, &p) > 0) text += std::string(line) + "; ";
    return text;
}

struct ProcessDatabase {
    platform::db::ConnectionParams params;
    bool created = false;
};

// A local static is built on first use, so it does not depend on the order in which globals are
// initialised.
ProcessDatabase& Shared() {
    static ProcessDatabase db;
    return db;
}

class DropAtExit : public ::testing::Environment {
public:
    void TearDown() override {
        // A run that never asked for the database has nothing to drop and does not contact the
        // server.
        if (Shared().created) DropDatabase(Shared().params);
        Shared().created = false;
    }
};

// Registration happens during static initialisation, ahead of RUN_ALL_TESTS; GoogleTest takes
// ownership of the object and deletes it.
const auto* const kDropAtExit = ::testing::AddGlobalTestEnvironment(new DropAtExit);

}  // namespace

platform::db::ConnectionParams ServerParams(const std::string& database) {
    platform::db::ConnectionParams p = testsupport::ServerParams(database);
    p.connectTimeoutSeconds = 5;
    return p;
}

void CreateDatabase(const platform::db::ConnectionParams& params) {
    const std::string target = Target(params);
    const std::string dpb = LoginDpb(params, true);
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    if (isc_create_database(status, static_cast<short>(target.size()), target.c_str(), &db,
                            static_cast<short>(dpb.size()), dpb.data(), 0))
        throw std::runtime_error("cannot create the test database: " + StatusText(status));
    // Creating leaves the caller attached; detaching at once leaves only the connections that
    // tests open.
    isc_detach_database(status, &db);
}

void DropDatabase(const platform::db::ConnectionParams& params) {
    const std::string target = Target(params);
    const std::string dpb = LoginDpb(params, false);
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    if (isc_attach_database(status, static_cast<short>(target.size()), target.c_str(), &db,
                            static_cast<short>(dpb.size()), dpb.data()) == 0) {
        // A successful drop also ends the attachment; after a failed one it is still there and has
        // to be detached.
        if (isc_drop_database(status, &db)) isc_detach_database(status, &db);
    }
}

const platform::db::ConnectionParams& DatabaseParams() {
    ProcessDatabase& shared = Shared();
    if (!shared.created) {
        shared.params = ServerParams(testsupport::RunDir() + "/data/test_db_" +
                                     std::to_string(::getpid()) + ".fdb");
        CreateDatabase(shared.params);
        // Set only after creation succeeded, so a failure throws and the next call tries again.
        shared.created = true;
    }
    return shared.params;
}

std::unique_ptr<platform::db::Connection> Connect() {
    auto connection = std::make_unique<platform::db::Connection>(DatabaseParams());
    connection->Open();
    return connection;
}

// Counts from 1 across all prefixes: "PEOPLE" then "TEAMS" give PEOPLE_1 and TEAMS_2. Unique
// within the process is enough, as the database belongs to the process.
std::string UniqueName(const std::string& prefix) {
    static std::atomic<int> counter{0};
    return prefix + "_" + std::to_string(++counter);
}

// Reads the first column of the first row, so it suits queries such as COUNT(*) that return one
// number.
int64_t ScalarInt(platform::db::Connection& connection, const std::string& sql) {
    platform::db::Query q(connection);
    q.SetSQL(sql);
    q.Open();
    return q.FieldAt(0).AsLargeInt();
}

}  // namespace dbtest
