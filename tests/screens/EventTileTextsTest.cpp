// The texts of an event tile: the 12-hour time in lower case whatever the locale, and the place.

#include "client/shell/EventTiles.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

// Checks the three text builders of an event tile against fixed expectations: the time, the place
// and the date. At turns an hour and a minute into the database's time type for the two time
// tests. The time must read the same under every default locale tried here, while the date must
// follow it. Those tests therefore change QLocale's process-wide default and put the saved one
// back as their last step.
platform::db::TimeOfDay At(int hour, int minute) {
    return duration_cast<platform::db::TimeOfDay>(hours(hour) + minutes(minute));
}

TEST(EventTileTexts, TimeIsTwelveHourLowerCase) {
    struct Case {
        int hour, minute;
        const char* text;
    };
    // The edges of the 12-hour clock: hour 0 reads 12 am, hour 12 reads 12 pm, 14 becomes 02.
    const std::vector<Case> cases = {{14, 5, "02:05 pm"},  {0, 30, "12:30 am"},
                                     {12, 0, "12:00 pm"},  {11, 59, "11:59 am"},
                                     {23, 59, "11:59 pm"}, {8, 0, "08:00 am"}};
    for (const Case& c : cases)
        EXPECT_EQ(EventTimeText(At(c.hour, c.minute)), c.text) << c.hour << ":" << c.minute;
}

TEST(EventTileTexts, TimeDoesNotFollowTheLocale) {
    // A default-built QLocale takes the current default, so this has to come before the first
    // setDefault.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(EventTimeText(At(14, 5)), "02:05 pm");
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(EventTimeText(At(0, 30)), "12:30 am");
    QLocale::setDefault(saved);
}

TEST(EventTileTexts, LocationJoinsThePartsThatAreThere) {
    struct Case {
        const char *address, *city, *state, *text;
    };
    // An empty part takes its separator with it: without a city one comma is left.
    const std::vector<Case> cases = {
        {"1000 N Grand Street", "Amarillo", "TX", "1000 N Grand Street, Amarillo, TX"},
        {"", "Amarillo", "TX", "Amarillo, TX"},
        {"1000 N Grand Street", "", "TX", "1000 N Grand Street, TX"},
        {"1000 N Grand Street", "Amarillo", "", "1000 N Grand Street, Amarillo"},
        {"", "", "TX", "TX"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EventLocationText(c.address, c.city, c.state), c.text);
}

TEST(EventTileTexts, DateUsesTheShortFormOfTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(EventDateText(std::chrono::year(2026) / 3 / 7), "3/7/26");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(EventDateText(std::chrono::year(2026) / 3 / 7), "07.03.26");
    QLocale::setDefault(saved);
}

}  // namespace
