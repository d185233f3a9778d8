/*
 * Drives exceptions into the points where user code is called (a direct Guard, a GuardedSlot, a
 * Timer's OnTimer, an object's own event()) and checks that their text ends up in a recorded
 * dialog while the program goes on. The second half covers the ways the event loop ends: Terminate
 * from inside, Terminate before Run, and closing the main form. The loop tests run the real loop
 * on the test's own thread, so a handler inside the loop or an earlier request has to end it, and
 * a Watchdog covers the case that none does.
 */
#include "platform/ui/Application.h"

#include "ProbeForm.h"
#include "UiTestSupport.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

using namespace platform::ui;

namespace {

class ApplicationTest : public uitest::UiTest {
protected:
    // Searches all recorded texts, for tests in which timers make the number and order of the
    // boxes vary from run to run.
    bool Shown(const std::string& text) const {
        auto texts = dialogs->Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

// An object whose own event code throws: only notify() stands between it and Qt.
class ThrowingObject : public QObject {
public:
    int events = 0;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        // Counted before the throw, so a test can tell an event that was delivered and failed from
        // one that never arrived.
        ++events;
        throw std::runtime_error("Event handler failed");
    }
};

TEST(ExceptionMessage, IsWhatOrAFixedTextForAnythingElse) {
    EXPECT_EQ(
        ExceptionMessage(std::make_exception_ptr(std::runtime_error("Choose a Class and Round!"))),
        "Choose a Class and Round!");
    // An int has no what(), so the fixed text stands in for it; a null pointer below carries no
    // exception at all and gives an empty text.
    EXPECT_EQ(ExceptionMessage(std::make_exception_ptr(42)), "Unknown exception.");
    EXPECT_EQ(ExceptionMessage(nullptr), "");
}

TEST_F(ApplicationTest, GuardShowsTheMessageAndReturns) {
    bool after = false;
    Guard([] { throw std::logic_error("lost connection"); });
    // Reached only because Guard swallows the exception; otherwise the logic_error would leave the
    // test body here.
    after = true;
    Guard([] { throw 7; });
    EXPECT_TRUE(after);
    EXPECT_EQ(dialogs->Texts(),
              (std::vector<std::string>{"lost connection", "Unknown exception."}));
}

TEST_F(ApplicationTest, GuardedSlotShowsTheMessageAndStaysConnected) {
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, GuardedSlot([&] {
        ++clicks;
        throw std::runtime_error("Click handler failed");
    }));
    button.click();
    // The second click is the real check: it reaches the slot only if the first exception left the
    // connection in place.
    button.click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dialogs->Texts(),
              (std::vector<std::string>{"Click handler failed", "Click handler failed"}));
}

TEST_F(ApplicationTest, GuardedSlotPassesTheSignalsArguments) {
    QComboBox combo;
    combo.addItems({"Sign in", "New account"});
    std::vector<int> seen;
    // Connected after the items are added, because filling an empty combo already moves its index
    // to 0. The slot therefore sees just the two changes below: 1, which throws, and then 0, which
    // must still arrive.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, &combo,
                     GuardedSlot(std::function<void(int)>([&](int index) {
                         seen.push_back(index);
                         if (index == 1) throw std::runtime_error("Page change failed");
                     })));
    combo.setCurrentIndex(1);
    combo.setCurrentIndex(0);
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{"Page change failed"});
}

TEST_F(ApplicationTest, NotifyCatchesAnExceptionThatEscapesAnEvent) {
    ThrowingObject object;
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    // Qt's queue owns posted events, hence new without delete. Two are posted so that the first
    // failure is seen not to discard the rest of the queue.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(object.events, 2);
    EXPECT_EQ(dialogs->Texts(),
              (std::vector<std::string>{"Event handler failed", "Event handler failed"}));
}

TEST_F(ApplicationTest, LoopGoesOnAfterExceptionsInTimersSlotsAndEvents) {
    uitest::Watchdog watchdog("the loop with failing handlers", std::chrono::seconds(30));
    Timer failingTimer;
    int timerTicks = 0;
    failingTimer.SetInterval(5);
    failingTimer.OnTimer = [&] {
        ++timerTicks;
        throw std::runtime_error("Timer handler failed");
    };
    failingTimer.SetEnabled(true);

    QTimer slotSource;
    int slotRuns = 0;
    slotSource.setInterval(5);
    QObject::connect(&slotSource, &QTimer::timeout, &slotSource, GuardedSlot([&] {
        ++slotRuns;
        throw std::runtime_error("Slot failed");
    }));
    slotSource.start();

    ThrowingObject object;
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));

    Timer finisher;
    finisher.SetInterval(5);
    finisher.OnTimer = [&] {
        // Ends the loop only once both repeating sources have failed three times and the posted
        // event once. A source that fell silent after its first exception would keep this false,
        // and the watchdog would report it.
        if (timerTicks >= 3 && slotRuns >= 3 && object.events == 1) Application::Terminate();
    };
    finisher.SetEnabled(true);

    EXPECT_EQ(Application::Instance()->Run(), 0);

    EXPECT_GE(timerTicks, 3);
    EXPECT_GE(slotRuns, 3);
    EXPECT_TRUE(Shown("Timer handler failed"));
    EXPECT_TRUE(Shown("Slot failed"));
    EXPECT_TRUE(Shown("Event handler failed"));
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsTheLoopAfterTheHandlerReturns) {
    uitest::Watchdog watchdog("ending through the main form", std::chrono::seconds(30));
    uitest::ProbeForm splash;
    uitest::ProbeForm screen;
    // The loop is tied to splash, not to the form being closed. The chain is: closer's tick closes
    // screen, screen's onClose closes splash, and splash, as main form, requests the end.
    Application::SetMainForm(&splash);
    bool handlerFinished = false;
    screen.onClose = [&] {
        splash.Close();
        handlerFinished = true;  // the end request is posted: the handler runs on
    };
    screen.Show();
    Timer closer;
    closer.SetInterval(5);
    closer.OnTimer = [&] {
        // Switched off first, so that the form is closed by one tick only.
        closer.SetEnabled(false);
        screen.close();
    };
    closer.SetEnabled(true);

    Application::Instance()->Run();

    EXPECT_TRUE(handlerFinished);
    EXPECT_FALSE(screen.Visible());
    // splash is a local of this test, so the application must not keep its address after the test
    // returns.
    Application::SetMainForm(nullptr);
}

TEST_F(ApplicationTest, RunReturnsAtOnceWhenTheEndWasRequestedBefore) {
    uitest::Watchdog watchdog("Run after Terminate", std::chrono::seconds(30));
    Application::Terminate();
    EXPECT_EQ(Application::Instance()->Run(), 0);
}

TEST_F(ApplicationTest, LastWindowClosedDoesNotEndTheProgram) {
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(ApplicationTest, ProcessMessagesRunsPostedEvents) {
    bool ran = false;
    // A queued call waits in the event queue even on the same thread, so ran can turn true only
    // through ProcessMessages.
    QMetaObject::invokeMethod(
        Application::Instance(), [&] { ran = true; }, Qt::QueuedConnection);
    Application::ProcessMessages();
    EXPECT_TRUE(ran);
}

}  // namespace
