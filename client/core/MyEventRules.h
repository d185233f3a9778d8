#pragma once
// What an own event must hold before it is stored, apart from any screen or database.

#include "platform/db/Values.h"

#include <optional>
#include <string>

struct MyEventInput {
    std::string EName;
    std::optional<platform::db::Currency> PayAllAmt;  // nullopt: no amount
    std::optional<platform::db::Date> BDate, EDate;
    std::optional<platform::db::TimeOfDay> BTime, ETime;
};

// Empty when the event can be stored, else the message that says what to correct.
std::string MyEventRefusal(const MyEventInput& input);
