#include "platform/ui/WaitWithoutFreezing.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/Synchronize.h"

#include <QCoreApplication>
#include <QEventLoop>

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

} // namespace

void RunWithoutFreezing(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    Hourglass hourglass;
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued to the loop's thread: the loop runs it, so it cannot be lost before exec starts.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Normally the worker has ended; when the program's end stopped the loop early, its
    // hand-offs are still served while it finishes.
    JoinServing(worker);
    if (failure) std::rethrow_exception(failure);
}

} // namespace platform::ui
