#include "platform/ui/Cursor.h"
#include "platform/ui/Synchronize.h"
#include "platform/ui/WaitWithoutFreezing.h"
#include "tests/ui/UiTestSupport.h"

#include <QTimer>

#include <stdexcept>
#include <thread>

namespace {

using namespace platform::ui;

class WaitWithoutFreezingTest : public uitest::UiTest {};

TEST_F(WaitWithoutFreezingTest, TimersAndHandOffsRunWhileWaitingAndTheAnswerComesBackAfter) {
    uitest::Watchdog watchdog("a wait without freezing", std::chrono::seconds(20));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    int cursorDuringWait = crDefault;
    const int before = PlatformCursorService()->Cursor();
    bool handedOff = false;

    const std::thread::id ui = std::this_thread::get_id();
    const int answer = WaitWithoutFreezing([&] {
        EXPECT_NE(std::this_thread::get_id(), ui);
        Synchronize([&] {
            handedOff = true;
            cursorDuringWait = PlatformCursorService()->Cursor();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 42;
    });
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(handedOff);
    EXPECT_GE(ticks, 5) << "the interface kept running timers while waiting";
    EXPECT_EQ(cursorDuringWait, crHourGlass);
    EXPECT_EQ(PlatformCursorService()->Cursor(), before);
}

TEST_F(WaitWithoutFreezingTest, TheWorkersExceptionIsThrownOnTheInterfaceThread) {
    uitest::Watchdog watchdog("a failing wait", std::chrono::seconds(20));
    const int before = PlatformCursorService()->Cursor();
    EXPECT_THROW(WaitWithoutFreezing([]() -> int { throw std::runtime_error("Connection refused"); }),
                 std::runtime_error);
    bool ran = false;
    WaitWithoutFreezing([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(PlatformCursorService()->Cursor(), before);
}

} // namespace
