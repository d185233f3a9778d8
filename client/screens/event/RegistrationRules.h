#pragma once
// The registration screen's pure rules: the class tree built from the procedure's rows (the
// registration state shown under the waiver is RegistrationStateFor of the core).

#include "client/core/RegistrationEntry.h"

#include <string>
#include <vector>

struct RoundNode {
    std::string Text;
    int Round = 0;
    bool HasCarry = false;  // a "Carry" item goes under the round
};

// A class item: the text shown, and the name and rounds kept with it (the text is never parsed).
struct ClassNode {
    std::string Text;
    std::string EClass;
    bool ClassFee = false;  // one fee for the class: its rounds only show what it holds
    std::vector<RoundNode> Rounds;
};

// Fees as the items show them ("35.00").
std::string FeeText(platform::db::Currency fee);
// "Open 4D    $35.00    (Two go-rounds)"; the fee only for a class fee, the comment when there is
// one.
std::string ClassItemText(const ClassRoundRow& row);
// The round name, "    $" + round fee unless the round or its class carries no fee of its own,
// then "    (pick)" for a pick round.
std::string RoundItemText(const ClassRoundRow& row, bool classFee);
// Rows of one class are consecutive under one RECC; rows with an empty Round add no round item.
std::vector<ClassNode> BuildClassTree(const std::vector<ClassRoundRow>& rows);
