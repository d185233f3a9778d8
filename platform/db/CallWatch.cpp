#include "platform/db/CallWatch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace platform::db {

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    std::chrono::milliseconds limit{0};
    int depth = 0;  // calls armed now (a cleanup call may run inside another's unwinding)
    Clock::time_point deadline;
    isc_db_handle handle = 0;
    bool expired = false;
};

// One thread for the whole process. Never destroyed: it may still wait while statics go away.
class Watchdog {
public:
    static Watchdog& Get() {
        static Watchdog* instance = new Watchdog;
        return *instance;
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::map<isc_db_handle*, Watched> watched;
    // When the thread wakes by itself next. A call due later needs no wake-up: many attachments
    // making many calls (a fetch is one) would otherwise wake the thread, and have it look over
    // every attachment, for each call.
    Clock::time_point plannedWake = Clock::time_point::max();
    unsigned long passes = 0;

private:
    Watchdog() {
        std::thread([this] { Run(); }).detach();
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++passes;
            Clock::time_point next = Clock::time_point::max();
            const Clock::time_point now = Clock::now();
            for (auto& [db, w] : watched) {
                if (w.depth == 0 || w.expired || !w.handle) continue;
                if (w.deadline <= now) {
                    w.expired = true;
                    isc_db_handle handle = w.handle;
                    lock.unlock();
                    ISC_STATUS_ARRAY ignored;
                    fb_cancel_operation(ignored, &handle, fb_cancel_abort);
                    lock.lock();
                    next = now;  // the map may have changed meanwhile: look again
                    break;
                }
                if (w.deadline < next) next = w.deadline;
            }
            if (next == now) continue;
            plannedWake = next;
            if (next == Clock::time_point::max())
                wake.wait(lock);
            else
                wake.wait_until(lock, next);
            plannedWake = Clock::time_point::min();  // looking again now
        }
    }
};

}  // namespace

void SetCallLimit(isc_db_handle* db, std::chrono::milliseconds limit) noexcept {
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    Watched& w = dog.watched[db];
    w.limit = limit;
    w.expired = false;
}

void ForgetCallLimit(isc_db_handle* db) noexcept {
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    dog.watched.erase(db);
}

unsigned long WatchdogPasses() noexcept {
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    return dog.passes;
}

bool TakeCallExpired(isc_db_handle* db) noexcept {
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db);
    if (found == dog.watched.end() || !found->second.expired) return false;
    found->second.expired = false;
    return true;
}

BoundedCall::BoundedCall(isc_db_handle* db) noexcept : db_(db) {
    if (!db_ || !*db_) return;
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db_);
    if (found == dog.watched.end() || found->second.limit.count() <= 0) return;
    Watched& w = found->second;
    if (w.depth++ == 0) {
        w.deadline = Clock::now() + w.limit;
        w.handle = *db_;
        if (w.deadline < dog.plannedWake) dog.wake.notify_one();
    }
    armed_ = true;
}

BoundedCall::~BoundedCall() {
    if (!armed_) return;
    Watchdog& dog = Watchdog::Get();
    std::lock_guard lock(dog.mutex);
    const auto found = dog.watched.find(db_);
    if (found != dog.watched.end() && found->second.depth > 0) --found->second.depth;
}

}  // namespace platform::db
