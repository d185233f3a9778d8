// The database connection looks its host up within its connect time-out and hands the address
// it found to the client library, whose own lookup has no time-out.

#include "tests/db/DbTestSupport.h"
#include "tests/support/SilentNameServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::db::Connection;
using platform::db::ConnectionParams;
using platform::db::DbError;
using testing::HasSubstr;
using Clock = std::chrono::steady_clock;

TEST(SilentNameServer, AttachingGivesUpWithinTheConnectTimeoutAndAHostByNameStillAttaches) {
    SKIP_WITHOUT_SILENT_NAME_SERVER();
    ConnectionParams silent = dbtest::DatabaseParams();
    silent.host = std::string("db.") + testenv::kSilentHost;
    silent.connectTimeoutSeconds = 2;
    Connection lost(silent);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto start = Clock::now();
        try {
            lost.Open();
            ADD_FAILURE() << "attached through a silent name server";
        } catch (const DbError& error) {
            EXPECT_THAT(error.what(), HasSubstr(silent.host));
            EXPECT_TRUE(error.ConnectionLost());
        }
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3500));
    }

    // A name the hosts file answers needs no name server; the library gets its address.
    ConnectionParams byName = dbtest::DatabaseParams();
    byName.host = "localhost";
    Connection connection(byName);
    connection.Open();
    EXPECT_TRUE(connection.Connected());
}

}  // namespace
