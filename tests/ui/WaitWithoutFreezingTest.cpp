#include "platform/ui/Cursor.h"
#include "platform/ui/Synchronize.h"
#include "platform/ui/WaitWithoutFreezing.h"
#include "tests/ui/UiTestSupport.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using namespace platform::ui;

class WaitWithoutFreezingTest : public uitest::UiTest {};

// A widget that counts its paintings.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// While the answer is awaited only the windows repaint: a timer, a queued call or another
// thread's hand-off would run its handler inside the waiting one (a player's end of file
// opening the next file in the middle of a list change). The worker's own hand-off still runs.
TEST_F(WaitWithoutFreezingTest, OnlyRepaintsAndTheWorkersHandOffsRunWhileWaiting) {
    uitest::Watchdog watchdog("a wait without freezing", std::chrono::seconds(30));
    bool otherHandOffRan = false;
    std::thread other;
    PaintCounter widget;
    widget.resize(100, 100);
    widget.show();
    uitest::WaitUntil([&] { return widget.paints > 0; }, 10000);
    const int paintsBefore = widget.paints;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    bool queuedRan = false;
    QMetaObject::invokeMethod(
        qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
    int cursorDuringWait = crDefault;
    const int before = PlatformCursorService()->Cursor();
    bool handedOff = false;

    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<bool> repainted{false};
    const int answer = WaitWithoutFreezing([&] {
        EXPECT_NE(std::this_thread::get_id(), ui);
        other = std::thread([&] { Synchronize([&] { otherHandOffRan = true; }); });
        Synchronize([&] {
            handedOff = true;
            cursorDuringWait = PlatformCursorService()->Cursor();
            widget.update();
        });
        // Waits for the repaint asked for above, and longer than many timer periods.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            bool painted = false;
            Synchronize([&] { painted = widget.paints > paintsBefore; });
            if (painted) {
                repainted = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 42;
    });
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(handedOff);
    EXPECT_TRUE(repainted) << "the window repaints while waiting";
    EXPECT_EQ(ticks, 0) << "no timer runs while waiting";
    EXPECT_FALSE(queuedRan) << "no queued call runs while waiting";
    EXPECT_FALSE(otherHandOffRan) << "no other thread's hand-off runs while waiting";
    EXPECT_EQ(cursorDuringWait, crHourGlass);
    EXPECT_EQ(PlatformCursorService()->Cursor(), before);
    // Everything held back runs once the caller is back in the event loop.
    uitest::WaitUntil([&] { return queuedRan && otherHandOffRan && ticks > 0; }, 10000);
    EXPECT_TRUE(queuedRan && otherHandOffRan && ticks > 0);
    JoinServing(other);
}

// The window in front says, over its bottom, what is awaited, and how far it has got when the
// call tells; the sign goes with the wait.
TEST_F(WaitWithoutFreezingTest, TheWindowInFrontSaysWhatIsAwaitedAndHowFar) {
    uitest::Watchdog watchdog("a wait that shows itself", std::chrono::seconds(30));
    QWidget window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    uitest::WaitUntil([&] { return window.isVisible(); });
    WaitProgress progress;
    std::string before, after;
    bool shown = false;
    WaitWithoutFreezing(
        "Downloading tavrolan-updater",
        [&] {
            const auto signText = [&] {
                std::string text;
                Synchronize([&] {
                    auto* sign = window.findChild<QWidget*>("WaitSign");
                    shown = sign != nullptr && sign->isVisible();
                    if (sign != nullptr) text = sign->accessibleName().toStdString();
                });
                return text;
            };
            before = signText();
            progress.Set(3 * 1024 * 1024 / 2, 4 * 1024 * 1024);
            // The sign follows the progress at its next turn.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < deadline && (after = signText()) == before)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        },
        &progress);
    EXPECT_TRUE(shown);
    EXPECT_EQ(before, "Downloading tavrolan-updater...");
    EXPECT_EQ(after, "Downloading tavrolan-updater: 1.5 MB of 4.0 MB...");
    EXPECT_EQ(window.findChild<QWidget*>("WaitSign"), nullptr) << "the sign goes with the wait";
    bool plain = false;
    WaitWithoutFreezing([&] {
        Synchronize([&] {
            auto* sign = window.findChild<QWidget*>("WaitSign");
            plain = sign != nullptr && sign->accessibleName() == QString(kPleaseWait) + "...";
        });
    });
    EXPECT_TRUE(plain) << "a wait that names nothing says \"Please wait...\"";
}

// A press given during the wait (the button that started it, pressed again) would start the same
// action once more right after it: clicks and keys sent during the wait and those posted meanwhile
// are thrown away. After the wait the button works again.
TEST_F(WaitWithoutFreezingTest, InputGivenWhileWaitingIsThrownAway) {
    uitest::Watchdog watchdog("a wait given input", std::chrono::seconds(30));
    QWidget window;
    window.resize(300, 200);
    QPushButton button("Download", &window);
    button.setGeometry(10, 10, 120, 30);
    window.show();
    window.activateWindow();
    button.setFocus();
    uitest::WaitUntil([&] { return button.isVisible(); });
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    WaitWithoutFreezing([&] {
        Synchronize([&] {
            QTest::mouseClick(&button, Qt::LeftButton);
            QTest::keyClick(&button, Qt::Key_Space);
            const QPointF at(20, 15);
            QCoreApplication::postEvent(
                &button, new QMouseEvent(QEvent::MouseButtonPress, at, button.mapToGlobal(at),
                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(
                &button, new QMouseEvent(QEvent::MouseButtonRelease, at, button.mapToGlobal(at),
                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    uitest::RunEventsFor(200);
    EXPECT_EQ(clicks, 0) << "no press given during the wait reaches the button";
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "the button works after the wait";
}

TEST_F(WaitWithoutFreezingTest, TheWorkersExceptionIsThrownOnTheInterfaceThread) {
    uitest::Watchdog watchdog("a failing wait", std::chrono::seconds(20));
    const int before = PlatformCursorService()->Cursor();
    EXPECT_THROW(
        WaitWithoutFreezing([]() -> int { throw std::runtime_error("Connection refused"); }),
        std::runtime_error);
    bool ran = false;
    WaitWithoutFreezing([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(PlatformCursorService()->Cursor(), before);
}

}  // namespace
