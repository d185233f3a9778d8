#include "platform/os/Clock.h"

#include <ctime>
#include <mutex>

namespace platform::os {

namespace {

std::mutex clockMutex;
SystemNow pinnedNow;  // guarded by clockMutex; empty means the real clock

}  // namespace

std::chrono::system_clock::time_point Now() {
    SystemNow now;
    {
        std::lock_guard lock(clockMutex);
        now = pinnedNow;
    }
    // Called outside the lock so a test clock may itself call SetNowForTesting.
    return now ? now() : std::chrono::system_clock::now();
}

std::chrono::year_month_day Today() {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(Now());
    std::tm local{};
    localtime_r(&seconds, &local);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

void SetNowForTesting(SystemNow now) {
    std::lock_guard lock(clockMutex);
    pinnedNow = std::move(now);
}

}  // namespace platform::os
