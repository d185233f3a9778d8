#include "platform/ui/Synchronize.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace platform::ui {

namespace {

struct HandOff {
    const std::function<void()>* fn = nullptr;
    std::thread::id from;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable finished;
};

// Hand-offs waiting for the user-interface thread. The waiting worker owns its HandOff; the queue
// only points at it until it is done.
class HandOffQueue {
public:
    void RunFromWorker(const std::function<void()>& fn) {
        HandOff call;
        call.fn = &fn;
        call.from = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(&call);
            // Posted under the lock: the interface thread takes the lock before it serves and
            // frees the wake-up, so the wake-up's making is ordered before that in every case,
            // also for the thread sanitizer, which does not see Qt's own event queue lock.
            WakeUiThread();
        }
        posted_.notify_all();
        std::unique_lock lock(mutex_);
        call.finished.wait(lock, [&] { return call.done; });
        if (call.error) std::rethrow_exception(call.error);
    }

    void RunPending() {
        while (RunOne()) {
        }
    }

    void RunPendingFrom(std::thread::id from) {
        while (RunOne(&from)) {
        }
    }

    // Serves hand-offs until the worker has ended; a helper thread does the join itself so
    // that this thread is free to serve.
    void JoinServing(std::thread& worker) {
        bool ended = false;
        std::thread joiner([&] {
            worker.join();
            {
                std::lock_guard lock(mutex_);
                ended = true;
            }
            posted_.notify_all();
        });
        for (;;) {
            RunPending();
            std::unique_lock lock(mutex_);
            posted_.wait(lock, [&] { return ended || !pending_.empty(); });
            if (ended && pending_.empty()) break;
        }
        joiner.join();
    }

private:
    // The oldest hand-off waiting, or the oldest from the one thread `from` when it is given.
    bool RunOne(const std::thread::id* from = nullptr) {
        HandOff* call = nullptr;
        {
            std::lock_guard lock(mutex_);
            auto it = pending_.begin();
            if (from != nullptr) {
                while (it != pending_.end() && (*it)->from != *from) ++it;
            }
            if (it == pending_.end()) return false;
            call = *it;
            pending_.erase(it);
        }
        std::exception_ptr error;
        try {
            (*call->fn)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            call->error = error;
            call->done = true;
            // Notify under the lock: once done is seen the worker may destroy the HandOff.
            call->finished.notify_one();
        }
        return true;
    }

    static void WakeUiThread() {
        if (auto* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app, [] { RunPendingHandOffs(); }, Qt::QueuedConnection);
        }
    }

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<HandOff*> pending_;
};

HandOffQueue& Queue() {
    static HandOffQueue queue;
    return queue;
}

}  // namespace

bool IsUiThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void Synchronize(const std::function<void()>& fn) {
    if (!fn) return;
    if (IsUiThread()) {
        fn();
        return;
    }
    Queue().RunFromWorker(fn);
}

void RunPendingHandOffs() {
    Queue().RunPending();
}

void RunPendingHandOffsFrom(std::thread::id from) {
    Queue().RunPendingFrom(from);
}

void JoinServing(std::thread& worker) {
    if (!worker.joinable()) return;
    if (!IsUiThread()) {
        worker.join();
        return;
    }
    Queue().JoinServing(worker);
}

}  // namespace platform::ui
