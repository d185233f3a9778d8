// The pay-to-watch screen's plain rules: the price text and the screen after a purchase.

#include "client/core/ScreenNames.h"
#include "client/screens/billing/PayWatchRules.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono;
using platform::db::Currency;
using platform::db::Date;
using namespace screen_names;

TEST(PassAmountText, PlainNumberWithoutTrailingZerosOrSign) {
    const struct {
        const char* amount;
        const char* shown;
    } cases[] = {{"10", "10"},           {"12.50", "12.5"}, {"9.99", "9.99"},  {"0.0001", "0.0001"},
                 {"1000000", "1000000"}, {"0", "0"},        {"15.0000", "15"}, {"100.10", "100.1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PassAmountText(Currency::Parse(c.amount)), c.shown) << c.amount;
    }
}

TEST(ScreenAfterPurchase, FollowsAssociationBroadcastAndTheEventsDays) {
    const Date today{year(2030), month(6), day(15)};
    const auto in = [&](int d) { return Date{sys_days(today) + days(d)}; };
    const struct {
        const char* association;
        bool broadcast;
        int bDate, eDate;  // days from today
        const char* next;
    } cases[] = {
        {"ME", true, 1, 5, kEventFrm},      // own event, the day before its first day
        {"ME", false, 0, 5, kLiveFrm},      // on its first day, broadcast or not
        {"ME", true, -1, 5, kVODFrm},       // a day later, even before its last day
        {"TBRA", true, 10, 12, kLiveFrm},   // broadcast, before its first day
        {"TBRA", true, -2, 0, kLiveFrm},    // on its last day
        {"TBRA", true, -3, -1, kVODFrm},    // the day after its last day
        {"TBRA", false, -2, 0, kEventFrm},  // not broadcast: the hub whatever the days
        {"TBRA", false, -3, -1, kEventFrm},
        {"me", true, 1, 5, kLiveFrm},  // only "ME" itself is an own event
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenAfterPurchase(c.association, c.broadcast, today, in(c.bDate), in(c.eDate)),
                  c.next)
            << c.association << " broadcast=" << c.broadcast << " b=" << c.bDate
            << " e=" << c.eDate;
    }
}

}  // namespace
