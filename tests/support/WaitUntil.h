#pragma once
// Waiting in tests, always bounded: a condition polled until it holds or the time is up.

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Polls `condition` `every` so often until it holds or `limit` has passed, calling `serve` (the
// interface thread's events, say) between the polls; returns the condition.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                      const std::function<void()>& serve = {},
                      std::chrono::milliseconds every = std::chrono::milliseconds(2)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (serve) serve();
        std::this_thread::sleep_for(every);
    }
    return true;
}

}  // namespace testsupport
