#include "platform/os/Clock.h"

#include "tests/os/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace std::chrono;
using platform::os::Now;
using platform::os::SetNowForTesting;
using platform::os::Today;

class ClockTest : public testing::Test {
protected:
    void SetUp() override {
        env.Set("TZ", "UTC");
        tzset();
    }
    void TearDown() override { SetNowForTesting({}); }
    // Declared before env, so it runs after env has put TZ back.
    struct ReloadZone {
        ~ReloadZone() { tzset(); }
    } reloadZone;
    testenv::ScopedEnv env;
};

TEST_F(ClockTest, PinnedClockGivesPinnedNowAndToday) {
    const auto pinned = sys_days{2024y / February / 29} + 23h + 59min;
    SetNowForTesting([pinned] { return system_clock::time_point(pinned); });
    EXPECT_EQ(Now(), pinned);
    EXPECT_EQ(Today(), 2024y / February / 29);
}

TEST_F(ClockTest, TodayIsTheLocalDay) {
    env.Set("TZ", "UTC+5");  // POSIX sign: five hours behind UTC
    tzset();
    SetNowForTesting([] { return system_clock::time_point(sys_days{2024y / March / 1} + 2h); });
    EXPECT_EQ(Today(), 2024y / February / 29);
}

TEST_F(ClockTest, EmptyFunctionRestoresTheRealClock) {
    SetNowForTesting([] { return system_clock::time_point(sys_days{2001y / January / 1}); });
    SetNowForTesting({});
    EXPECT_GT(Now(), system_clock::time_point(sys_days{2020y / January / 1}));
}

}  // namespace
