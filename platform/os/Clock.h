#pragma once
// "Today" and "now" for the programs, replaceable by tests.

#include <chrono>
#include <functional>

namespace platform::os {

using SystemNow = std::function<std::chrono::system_clock::time_point()>;

std::chrono::system_clock::time_point Now();
std::chrono::year_month_day Today();  // local calendar day of Now()
// Tests pin the clock; an empty function restores the real one.
void SetNowForTesting(SystemNow now);

}  // namespace platform::os
