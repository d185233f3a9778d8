/*
 * Follows a playback clock that runs on from its last update at a set speed, stands still while
 * paused, and reads NaN when it has no value or its value belongs to an older serial of its packet
 * queue. Where possible the tests pass the time in, as in SetClockAt and GetClockAt, so results do
 * not depend on how fast they run; readings of the real time get a tolerance. The later tests let
 * one clock follow another and read a clock while several threads write it.
 */
#include "client/player/decoding/AVPacketQue.h"
#include "client/player/engine/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ClockTest, ReadsUnknownUntilTheFirstUpdate) {
    TClock clock;
    clock.InitClock(nullptr);
    EXPECT_TRUE(std::isnan(clock.GetClock()));
    EXPECT_EQ(clock.serial(), -1);
    EXPECT_EQ(clock.speed(), 1.0);
    EXPECT_FALSE(clock.paused());
}

TEST(ClockTest, RunsAtItsSpeedFromTheLastUpdate) {
    TClock clock;
    clock.InitClock(nullptr);
    clock.SetClockAt(5.0, 0, 100.0);
    EXPECT_DOUBLE_EQ(clock.GetClockAt(100.0), 5.0);
    EXPECT_DOUBLE_EQ(clock.GetClockAt(102.0), 7.0);
    clock.SetClockAt(5.0, 0, 100.0);
    // Speed changes keep the reading at the moment of the change.
    const double before = clock.GetClock();
    clock.SetClockSpeed(0.9);
    const double after = clock.GetClock();
    // Real time passes between the two readings, so they can only be close, not equal.
    EXPECT_NEAR(after, before, 0.01);
    EXPECT_DOUBLE_EQ(clock.speed(), 0.9);
    const double t = clock.last_updated();
    // The change of speed happened at an unknown real time, so the check uses the difference
    // between two readings: 10 seconds at 0.9 give 9.
    EXPECT_NEAR(clock.GetClockAt(t + 10.0) - clock.GetClockAt(t), 9.0, 1e-9);
}

TEST(ClockTest, PausedClockStandsStill) {
    TClock clock;
    clock.InitClock(nullptr);
    clock.SetClockAt(3.0, 0, 100.0);
    clock.SetPaused(true);
    EXPECT_DOUBLE_EQ(clock.GetClockAt(500.0), 3.0);
    clock.SetPaused(false);
    clock.Rebase();  // resume: the reading goes on from now
    EXPECT_NEAR(clock.GetClockAt(clock.last_updated() + 1.0), clock.pts() + 1.0, 1e-9);
}

// The time played is the value plus the line shift set with it; updates without one keep it, and
// a clock that takes its slave's value takes its shift too.
TEST(ClockTest, TheTimePlayedIsTheValueOnItsLine) {
    TClock clock;
    clock.InitClock(nullptr);
    EXPECT_EQ(clock.line(), 0.0);
    // While paused the clock does not add the time since the update, so GetClock, which uses the
    // real time, returns exactly the value set.
    clock.SetPaused(true);
    clock.SetClockAt(2.0, 0, 100.0, 8.0);  // stamps that started again 8 s ago
    EXPECT_DOUBLE_EQ(clock.GetClock(), 2.0);
    EXPECT_DOUBLE_EQ(clock.GetPlayed(), 10.0);
    // An update without a shift keeps the 8 set before, so the time played is 2.5 + 8 = 10.5.
    clock.SetClockAt(2.5, 0, 100.5);
    EXPECT_DOUBLE_EQ(clock.GetPlayed(), 10.5);
    TClock follower;
    follower.InitClock(nullptr);
    follower.SyncClockToSlave(clock);
    follower.SetPaused(true);
    EXPECT_DOUBLE_EQ(follower.line(), 8.0);
    clock.InitClock(nullptr);
    EXPECT_EQ(clock.line(), 0.0);
    EXPECT_TRUE(std::isnan(clock.GetPlayed()));
}

TEST(ClockTest, ValueOfFlushedPacketsReadsUnknown) {
    TAVMarkerPackets markers;
    TAVPacketQueue queue(&markers.flush, &markers.eof);
    queue.Start();
    TClock clock;
    clock.InitClock(&queue);
    // The value is stored with the queue's current serial and counts only while the two match.
    // Starting the queue again changes the serial, so the old value reads unknown until a new one
    // is set.
    clock.SetClock(1.0, queue.Serial());
    EXPECT_FALSE(std::isnan(clock.GetClock()));
    queue.Start();  // a seek: new serial
    EXPECT_TRUE(std::isnan(clock.GetClock()));
    clock.SetClock(2.0, queue.Serial());
    EXPECT_NEAR(clock.GetClock(), 2.0, 0.01);

    // A replacement queue (a stream switch) is followed once bound.
    TAVPacketQueue replacement(&markers.flush, &markers.eof);
    clock.SetQueue(&replacement);
    // The value 2.0 carries a serial of the first queue, which the replacement does not have.
    EXPECT_TRUE(std::isnan(clock.GetClock()));
}

struct SyncCase {
    const char* name;
    double clock;  // NaN: unknown
    double slave;
    bool takesSlave;
};

// GoogleTest finds this function through the type of its argument, so it must stay in the same
// namespace as SyncCase.
void PrintTo(const SyncCase& c, std::ostream* os) {
    *os << c.name;
}

class SyncClockToSlaveTest : public testing::TestWithParam<SyncCase> {};

TEST_P(SyncClockToSlaveTest, TakesTheSlaveOnlyWhenFarOffOrUnknown) {
    const SyncCase& c = GetParam();
    TClock clock;
    TClock slave;
    clock.InitClock(nullptr);
    slave.InitClock(nullptr);
    if (!std::isnan(c.clock)) {
        clock.SetClock(c.clock, 0);
    }
    if (!std::isnan(c.slave)) {
        // The slave has serial 7 and the clock 0, so the serial read afterwards shows whether the
        // slave's was taken along with its value.
        slave.SetClock(c.slave, 7);
    }
    clock.SyncClockToSlave(slave);
    if (c.takesSlave) {
        EXPECT_NEAR(clock.GetClock(), c.slave, 0.01);
        EXPECT_EQ(clock.serial(), 7);
    } else if (std::isnan(c.clock)) {
        EXPECT_TRUE(std::isnan(clock.GetClock()));
    } else {
        EXPECT_NEAR(clock.GetClock(), c.clock, 0.01);
        EXPECT_EQ(clock.serial(), 0);
    }
}

// NaN is not equal even to itself, so unknown values are tested with isnan and never with ==.
const double kUnknown = std::nan("");

// The cases place the limit between two distances: 9 seconds apart the clock keeps its own value,
// 10.5 apart it takes the slave's. An unknown slave is not taken, even when the clock is unknown
// too.
INSTANTIATE_TEST_SUITE_P(Cases, SyncClockToSlaveTest,
                         testing::Values(SyncCase{"SlaveUnknown", 5.0, kUnknown, false},
                                         SyncCase{"BothUnknown", kUnknown, kUnknown, false},
                                         SyncCase{"ClockUnknown", kUnknown, 5.0, true},
                                         SyncCase{"Close", 5.0, 14.0, false},
                                         SyncCase{"FarAhead", 5.0, 15.5, true},
                                         SyncCase{"FarBehind", 20.0, 5.0, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Writers on three threads, readers on another: every reading is one whole update.
TEST(ClockTest, ReadersNeverMixTwoUpdates) {
    TClock clock;
    clock.InitClock(nullptr);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w) {
        writers.emplace_back([&, w] {
            for (int k = 1; !stop.load(); ++k) {
                // No two writers share a value: writer 1 sets 5, 9, 13 and so on. Serial and value
                // are equal, the time is twice that and the drift is value minus time, so fields
                // from two different updates break at least one of these relations.
                const int value = k * 4 + w;
                clock.SetClockAt(value, value, 2.0 * value);
                if (k % 64 == 0) {
                    // Switches between paused and running every 64 updates: running at 64, paused
                    // at 128. This must not disturb the relations the reader checks.
                    clock.SetPaused(k % 128 == 0);
                }
            }
        });
    }
    int mixed = 0;
    for (int i = 0; i < 200000; ++i) {
        const TClock::Fields f = clock.Read();
        // Before the first update the value is NaN, which would be unequal to anything and count
        // as mixed.
        if (f.serial < 0) {
            continue;
        }
        if (f.pts != f.serial || f.last_updated != 2.0 * f.serial || f.pts_drift != -f.pts) {
            ++mixed;
        }
    }
    // The writers loop until this is set, so it must come before the joins. Mixed readings are
    // only counted above and checked after the joins, because destroying a thread that has not
    // been joined ends the program.
    stop.store(true);
    for (auto& t : writers) {
        t.join();
    }
    EXPECT_EQ(mixed, 0);
}

}  // namespace
