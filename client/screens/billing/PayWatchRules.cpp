/*
 * Formats the pass price and picks the screen after a purchase, from its arguments alone.
 */
#include "client/screens/billing/PayWatchRules.h"

#include "client/core/ScreenNames.h"

using namespace screen_names;

std::string PassAmountText(platform::db::Currency amount) {
    std::string text = amount.ToString(4);
    const auto point = text.find('.');
    if (point == std::string::npos) return text;
    const auto last = text.find_last_not_of('0');
    // "12.5000" is cut behind the 5. In "10.0000" the last character that is not 0 is the point,
    // so the point goes too, leaving "10".
    text.erase(last == point ? point : last + 1);
    return text;
}

std::string ScreenAfterPurchase(const std::string& association, bool broadcast,
                                platform::db::Date today, platform::db::Date bDate,
                                platform::db::Date eDate) {
    if (association == "ME") {
        if (today < bDate) return kEventFrm;
        if (today == bDate) return kLiveFrm;
        return kVODFrm;
    }
    if (broadcast) return today <= eDate ? kLiveFrm : kVODFrm;
    return kEventFrm;
}
