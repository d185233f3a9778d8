// The watchdog that bounds the client library's calls wakes for a call only when that call is
// due before the watchdog would wake anyway: a crowd of attachments fetching row after row must
// not have it look over every attachment for each fetch.
#include "platform/db/CallWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using platform::db::BoundedCall;

TEST(CallWatch, CallsDueLaterThanTheWatchdogsNextLookWakeItNoMore) {
    // Handles no call is ever made with: only the watchdog's bookkeeping runs.
    std::vector<isc_db_handle> handles(200);
    for (std::size_t k = 0; k < handles.size(); ++k) {
        handles[k] = static_cast<isc_db_handle>(1000 + k);
        platform::db::SetCallLimit(&handles[k], 60s);
    }
    // One call armed for the whole test: the watchdog plans to look when it would be due.
    BoundedCall standing(&handles[0]);
    ASSERT_TRUE(testsupport::WaitUntil([] { return platform::db::WatchdogPasses() > 0; }, 5s));
    std::this_thread::sleep_for(50ms);
    const unsigned long before = platform::db::WatchdogPasses();
    for (int round = 0; round < 50; ++round)
        for (std::size_t k = 1; k < handles.size(); ++k) BoundedCall call(&handles[k]);
    std::this_thread::sleep_for(50ms);
    // 9 950 calls, each due after the standing one: no pass for them.
    EXPECT_LE(platform::db::WatchdogPasses() - before, 2u);
    for (isc_db_handle& handle : handles) platform::db::ForgetCallLimit(&handle);
}

}  // namespace
