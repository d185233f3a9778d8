#pragma once
// What the registration screen and the registration services hand each other: the rows of the
// event's class list, and an entry as the user ticked it.

#include "platform/db/Currency.h"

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
