/*
 * Checks what the user typed for an own event and for its join list, and answers with the message
 * to show, or with an empty string when nothing is wrong. The functions keep no state and depend
 * only on their arguments. The full event check ends in the date check, which can also be called
 * alone.
 */
#include "client/core/MyEventRules.h"

#include <algorithm>
#include <cctype>

// Reports only the first problem, in the order name, amount, dates. An empty name counts as blank
// because all_of is true for an empty range. An amount of zero is accepted.
std::string MyEventRefusal(const MyEventInput& input) {
    const bool blankName = std::all_of(input.EName.begin(), input.EName.end(),
                                       [](unsigned char c) { return c == ' ' || c == '\t'; });
    if (blankName) return "Enter an event name.";
    if (input.PayAllAmt && *input.PayAllAmt < platform::db::Currency())
        return "The amount cannot be negative.";
    return MyEventDatesRefusal(input);
}

// With either date missing nothing is compared, not even the times. On one day 10:00 to 09:00 is
// refused, while equal times pass.
std::string MyEventDatesRefusal(const MyEventInput& input) {
    if (input.BDate && input.EDate) {
        // On one day the times decide, when both are given.
        const bool endsEarlier =
            *input.EDate < *input.BDate || (*input.EDate == *input.BDate && input.BTime &&
                                            input.ETime && *input.ETime < *input.BTime);
        if (endsEarlier) return "The event cannot end before it begins.";
    }
    return {};
}

bool IsOwnStreamRow(const std::string& association, int32_t event) {
    return association == "ME" && event == 0;
}

std::string JoinAddressRefusal(const std::string& text) {
    const std::string hint = "Enter an e-mail address, such as name@example.com.";
    const size_t at = text.find('@');
    // The unsigned parameter matters: as signed char, UTF-8 bytes above 0x7f would be negative and
    // count as control characters.
    const bool plain = std::none_of(text.begin(), text.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7f || c == ',' || c == ';' || c == '<' || c == '>';
    });
    const std::string domain = at == std::string::npos ? std::string() : text.substr(at + 1);
    const size_t dot = domain.find('.');
    const bool shaped = at != std::string::npos && at > 0 &&
                        domain.find('@') == std::string::npos && dot != std::string::npos &&
                        dot > 0 && domain.back() != '.';
    if (plain && shaped) return {};
    return text.empty() ? hint : "'" + text + "' is not an e-mail address. " + hint;
}

bool SameJoinAddress(const std::string& a, const std::string& b) {
    // Sizes are compared first because std::equal reads b for the full length of a.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
