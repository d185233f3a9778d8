/*
 * A flag under the mutex carries the wake-up, so several Notify calls before a Wait collapse into
 * one early return.
 */
#include "client/player/engine/RefreshWake.h"

#include <chrono>

void TRefreshWake::Wait(double seconds) {
    std::unique_lock lock(mutex_);
    if (seconds > 0 && !pending_)
        cond_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return pending_; });
    pending_ = false;
}

void TRefreshWake::Notify() {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
    }
    cond_.notify_one();
}
