#pragma once
// What the registration screen and the registration services hand each other: the rows of the
// event's class list, an entry as the user ticked it, and whether the event takes entries.

#include "platform/db/Currency.h"
#include "platform/db/Values.h"

#include <optional>
#include <string>
#include <vector>

// One row of SHOWCLASSES_ROUNDS: a class, and one of its rounds when Round is not empty.
struct ClassRoundRow {
    int RECC = 0;
    std::string EClass;
    bool UseFee = false;
    platform::db::Currency Fee;
    std::string Comments;
    std::string Round;
    std::string RName;
    bool NoPay = false;
    platform::db::Currency D_Fee;
    bool Pick = false;
    bool Carry = false;
};

struct TickedRound {
    int Round = 0;
    bool CarryTicked = false;  // the round has a carry item and it is ticked
};

// A ticked class with its ticked rounds, in tree order.
struct TickedClass {
    std::string EClass;
    std::vector<TickedRound> Rounds;
};

struct RegistrationEntry {
    std::string Contestant;  // empty when no name is chosen
    std::string Animal;      // empty when no animal is chosen
    std::string Comment;     // no comment row when empty
    std::vector<TickedClass> Classes;
};

enum class RegistrationState { Open, NoRegistrations, Closed };
// Open until the end of the closing day; an event without a closing day is closed. The screen asks
// it with its own clock; an entry is written only when the database server's day says Open.
RegistrationState RegistrationStateFor(platform::db::Date today,
                                       std::optional<platform::db::Date> closingDay, bool takeRegs);

// Told when the server's day refuses an entry the screen offered.
inline constexpr const char* kRegistrationClosedMessage =
    "Registration for this event has closed. Nothing was added.";
inline constexpr const char* kNoRegistrationsMessage =
    "This event takes no registrations. Nothing was added.";
