#include "platform/ui/WaitWithoutFreezing.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/Synchronize.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::ui {

namespace {

// The hourglass while waiting; the cursor that was set before comes back afterwards.
class Hourglass {
public:
    Hourglass() : service_(PlatformCursorService()) {
        if (!service_) return;
        saved_ = service_->Cursor();
        service_->SetCursor(crHourGlass);
    }
    ~Hourglass() {
        if (service_) service_->SetCursor(saved_);
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    CursorService* service_;
    int saved_ = crDefault;
};

constexpr auto kRepaintEvery = std::chrono::milliseconds(20);

}  // namespace

// No event loop runs here: a timer, a queued call or another thread's hand-off would run a
// handler in the middle of the caller's. Only the widgets' pending repaints are delivered, and
// the worker's own hand-offs, which it waits for.
void RunWithoutFreezing(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    Hourglass hourglass;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    const std::thread::id from = worker.get_id();
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, kRepaintEvery, [&] { return done; })) break;
        }
        RunPendingHandOffsFrom(from);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    worker.join();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace platform::ui
