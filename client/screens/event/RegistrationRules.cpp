/*
 * Turns flat class-and-round rows into the nested nodes of the registration tree. BuildClassTree
 * walks the rows once, taking the class text from ClassItemText and each round's text from
 * RoundItemText, so fees are worded in one place.
 */
#include "client/screens/event/RegistrationRules.h"

#include <cstdlib>

namespace {

constexpr const char* kSeparator = "    ";

}  // namespace

std::string FeeText(platform::db::Currency fee) {
    return fee.ToString(2);
}

std::string ClassItemText(const ClassRoundRow& row) {
    std::string text = row.EClass;
    if (row.UseFee) text += std::string(kSeparator) + "$" + FeeText(row.Fee);
    if (!row.Comments.empty()) text += std::string(kSeparator) + "(" + row.Comments + ")";
    return text;
}

std::string RoundItemText(const ClassRoundRow& row, bool classFee) {
    std::string text = row.RName;
    if (!row.NoPay && !classFee) {
        if (!row.UseFee) text += std::string(kSeparator) + "$" + FeeText(row.D_Fee);
        if (row.Pick) text += std::string(kSeparator) + "(pick)";
    }
    return text;
}

std::vector<ClassNode> BuildClassTree(const std::vector<ClassRoundRow>& rows) {
    std::vector<ClassNode> classes;
    // The outer loop has no step of its own: the inner loop moves i, and always by at least one
    // because head matches itself. Rows with RECC 7, 7, 9 give two classes; a 7 after the 9 would
    // open a third.
    for (size_t i = 0; i < rows.size();) {
        const ClassRoundRow& head = rows[i];
        ClassNode node{ClassItemText(head), head.EClass, head.UseFee, {}};
        for (; i < rows.size() && rows[i].RECC == head.RECC; ++i) {
            const ClassRoundRow& row = rows[i];
            if (row.Round.empty()) continue;
            node.Rounds.push_back({RoundItemText(row, node.ClassFee), std::atoi(row.Round.c_str()),
                                   !row.NoPay && row.Carry});
        }
        classes.push_back(std::move(node));
    }
    return classes;
}
