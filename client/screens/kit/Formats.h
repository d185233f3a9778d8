#pragma once
// Texts the screens show for stored values, in the user's regional format.

#include "platform/db/Values.h"

#include <QString>

// The day as the locale's short date ("17/12/2026", "12/17/26", ...).
QString RegionalShortDate(const platform::db::Date& day);

// A moment as the locale's short date and time ("16/12/2026 16:28", "12/16/26 4:28 PM", ...).
QString RegionalShortDateTime(const platform::db::DateTime& moment);

// Money in the locale's currency format with two decimals ("$1,234.50", "1.234,50 €", ...).
QString RegionalMoney(platform::db::Currency amount);
