#pragma once
// The day tests pin the clock to, and the SQL texts of days counted from it: rows that lie so
// many days before or after "today" whatever day the test runs on.

#include "platform/db/Values.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace testsupport {

// Far ahead of the database server's day, so that an event closing after it is open on the
// server's clock too (the registration's close is tested on both).
inline const platform::db::Date kToday{std::chrono::year(2130), std::chrono::month(6),
                                       std::chrono::day(15)};

// Noon of the day, local time (what the pinned clock returns).
inline std::chrono::system_clock::time_point LocalNoon(platform::db::Date d) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(d.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(d.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(d.day()));
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// "DATE 'yyyy-mm-dd'" of the day so many days from kToday.
inline std::string SqlDate(int daysFromToday) {
    const platform::db::Date d{std::chrono::sys_days(kToday) + std::chrono::days(daysFromToday)};
    char text[32];
    std::snprintf(text, sizeof text, "DATE '%04d-%02u-%02u'", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return text;
}

inline const char* Sql(bool b) {
    return b ? "TRUE" : "FALSE";
}

}  // namespace testsupport
