#pragma once
// The value types that cross the data-access layer.

#include "platform/db/Currency.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform::db {

using Date = std::chrono::year_month_day;
// Time of day with Firebird's precision (1/10000 s).
using TimeOfDay = std::chrono::duration<int64_t, std::ratio<1, 10000>>;
struct DateTime {
    Date date{};
    TimeOfDay time{};
    auto operator<=>(const DateTime&) const = default;
};
using Bytes = std::vector<unsigned char>;

// One cell or parameter. monostate is SQL NULL.
using Value = std::variant<std::monostate, bool, int32_t, int64_t, double, Currency, Date,
                           TimeOfDay, DateTime, std::string, Bytes>;

}  // namespace platform::db
