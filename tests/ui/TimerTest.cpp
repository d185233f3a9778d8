/*
 * Checks when a Timer calls its OnTimer handler: not while disabled, not again while a handler
 * still runs, not after Application::Terminate, but still after a handler that threw. The tests
 * set the interval and the handler, enable the timer where ticks are wanted, then run events
 * through WaitUntil or RunEventsFor. The handlers count into locals captured by reference, which
 * the assertions read afterwards.
 */
#include "platform/ui/Timer.h"

#include "UiTestSupport.h"
#include "platform/ui/Application.h"

#include <QEventLoop>

#include <stdexcept>

using namespace platform::ui;

namespace {

class TimerTest : public uitest::UiTest {};

TEST_F(TimerTest, StoredDisabledWithTheDefaultInterval) {
    Timer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    int ticks = 0;
    timer.SetInterval(1);
    timer.OnTimer = [&] { ++ticks; };
    uitest::RunEventsFor(50);
    EXPECT_EQ(ticks, 0);
}

TEST_F(TimerTest, HandlerThatDisablesItsTimerFiresExactlyOnce) {
    // The start-up timer: enabled once, disabled by its handler at the first tick.
    Timer timer;
    int ticks = 0;
    timer.SetInterval(5);
    timer.OnTimer = [&] {
        ++ticks;
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);

    ASSERT_TRUE(uitest::WaitUntil([&] { return ticks > 0; }));
    uitest::RunEventsFor(100);  // twenty more intervals
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(TimerTest, EnabledTimerKeepsFiringAfterItsHandlerThrows) {
    Timer timer;
    int ticks = 0;
    timer.SetInterval(2);
    timer.OnTimer = [&] {
        ++ticks;
        throw std::runtime_error("Timer handler failed");
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(uitest::WaitUntil([&] { return ticks >= 3; }));
    timer.SetEnabled(false);
    // Each tick throws once and must leave one recorded box, so three ticks mean three texts. The
    // timer is already disabled, so the two numbers cannot drift apart.
    EXPECT_EQ(dialogs->Texts().size(), static_cast<size_t>(ticks));
    EXPECT_EQ(dialogs->LastText(), "Timer handler failed");
}

TEST_F(TimerTest, NoTickWhileItsHandlerStillRuns) {
    // A handler that waits in an inner loop (as a modal box does) is not entered again.
    Timer timer;
    int depth = 0;
    int maxDepth = 0;
    int ticks = 0;
    timer.SetInterval(2);
    timer.OnTimer = [&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        // Only the first tick waits inside: 60 ms is thirty intervals of 2 ms. A nested tick in
        // that time would raise depth to 2, and maxDepth with it.
        if (ticks == 1) uitest::RunEventsFor(60);
        --depth;
        if (ticks >= 3) timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(uitest::WaitUntil([&] { return !timer.Enabled(); }));
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(TimerTest, NoTickAfterTheEndRequest) {
    Timer timer;
    int ticks = 0;
    timer.SetInterval(2);
    timer.OnTimer = [&] { ++ticks; };
    timer.SetEnabled(true);
    ASSERT_TRUE(uitest::WaitUntil([&] { return ticks > 0; }));

    Application::Terminate();
    const int before = ticks;
    uitest::RunEventsFor(50);
    EXPECT_EQ(ticks, before);
}

TEST_F(TimerTest, HandlerMayReplaceItselfWhileRunning) {
    Timer timer;
    std::vector<int> calls;
    timer.SetInterval(2);
    timer.OnTimer = [&] {
        calls.push_back(1);
        // The running handler assigns over itself; the new one is first called at the next tick,
        // hence the expected 1, 2.
        timer.OnTimer = [&] {
            calls.push_back(2);
            timer.SetEnabled(false);
        };
    };
    timer.SetEnabled(true);
    ASSERT_TRUE(uitest::WaitUntil([&] { return !timer.Enabled(); }));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

}  // namespace
