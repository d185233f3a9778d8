#pragma once
// What an own event must hold before it is stored, apart from any screen or database.

#include "platform/db/Values.h"

#include <cstdint>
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
// The same for the dates and times alone (the date screen keeps them for the editor's Save).
std::string MyEventDatesRefusal(const MyEventInput& input);

// An entry of an event's join list is an e-mail address; empty when the text is one, else the
// message with a hint of what to enter.
std::string JoinAddressRefusal(const std::string& text);
// Addresses are the same without regard to case.
bool SameJoinAddress(const std::string& a, const std::string& b);

// The row Join makes for the account's own stream: event 0 under "ME", named after the user.
// It is listed for what it is and not edited as an event.
bool IsOwnStreamRow(const std::string& association, int32_t event);
inline constexpr const char* kOwnStreamListText = "Your own stream (made by Join)";
