#include "client/core/MyEventRules.h"

#include <algorithm>

std::string MyEventRefusal(const MyEventInput& input) {
    const bool blankName = std::all_of(input.EName.begin(), input.EName.end(),
                                       [](unsigned char c) { return c == ' ' || c == '\t'; });
    if (blankName) return "Enter an event name.";
    if (input.PayAllAmt && *input.PayAllAmt < platform::db::Currency())
        return "The amount cannot be negative.";
    if (input.BDate && input.EDate) {
        // On one day the times decide, when both are given.
        const bool endsEarlier =
            *input.EDate < *input.BDate || (*input.EDate == *input.BDate && input.BTime &&
                                            input.ETime && *input.ETime < *input.BTime);
        if (endsEarlier) return "The event cannot end before it begins.";
    }
    return {};
}
