#pragma once
// Plain rules of the pay-to-watch screen: the price as it shows it, and the screen that follows a
// purchase.

#include "platform/db/Currency.h"
#include "platform/db/Values.h"

#include <string>

// Told when an event charges for watching but sells no pass yet: nothing can be bought here.
// The purchase found the pass bought already (on another computer): nothing was charged.
inline constexpr const char* kPassBoughtElsewhere =
    "The pass for this event has already been bought for this account. Nothing more was charged.";
inline constexpr const char* kNoPassForSale =
    "This event does not sell a pass for watching yet, so nothing can be bought here. "
    "Please ask its producer, or press Back to return.";

// The price as a plain number: no currency sign, no trailing zeros ("10", "12.5", "0.0001").
std::string PassAmountText(platform::db::Currency amount);

// The screen a bought event continues to (a name of ScreenNames.h). An own event ("ME") goes by
// its first day: before it the hub, on it the live screen, after it the archive screen. Another
// broadcast event is live up to its last day and archived after it; one that is not broadcast
// continues to the hub.
std::string ScreenAfterPurchase(const std::string& association, bool broadcast,
                                platform::db::Date today, platform::db::Date bDate,
                                platform::db::Date eDate);
