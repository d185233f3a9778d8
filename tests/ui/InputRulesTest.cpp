/*
 * Checks how typed text becomes a date, number or accepted length, or else a refusal worded for
 * the user, and how stored values are turned into cell text. The Check functions return a result
 * that holds either a value or a refusal; the Cell...Refusal functions only build the message for
 * a named column. Dates follow Qt's default locale, so the tests that use them run in a fixture
 * that fixes it.
 */
#include "platform/ui/InputRules.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace platform::ui;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

class InputRulesTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process. United States English gives the month-first
    // dates expected below, and TearDown puts the system's locale back for the tests that follow.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Blanks around the text are ignored, and two-digit years fall in either century: 49 becomes 2049
// and 99 becomes 1999. Dates that do not exist are refused rather than rolled over, such as
// February 29 in 2021, which is not a leap year.
TEST_F(InputRulesTest, DatesInTheRegionalShortFormOrIsoAreTakenOthersRefusedWithTheText) {
    struct Case {
        const char* typed;
        int y, m, d;  // 0: refused
    };
    const Case cases[] = {
        {"12/17/26", 2026, 12, 17},   {"2/28/2020", 2020, 2, 28}, {"2/29/2020", 2020, 2, 29},
        {"2026-12-17", 2026, 12, 17}, {" 1/5/99 ", 1999, 1, 5},   {"1/5/49", 2049, 1, 5},
        {"2/31/2020", 0, 0, 0},       {"2/29/2021", 0, 0, 0},     {"13/1/2020", 0, 0, 0},
        {"2020-02-30", 0, 0, 0},      {"yesterday", 0, 0, 0},     {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto checked = CheckDate(QString::fromLatin1(c.typed));
        if (c.y == 0) {
            EXPECT_FALSE(checked.Ok()) << c.typed;
            EXPECT_EQ(checked.refusal, std::string("'") + c.typed + "' is not a valid date");
        } else {
            // Stops the test on a refusal, because the next check reads the value without asking
            // whether there is one.
            ASSERT_TRUE(checked.Ok()) << c.typed;
            EXPECT_EQ(*checked.value,
                      (platform::db::Date{year{c.y}, month{unsigned(c.m)}, day{unsigned(c.d)}}))
                << c.typed;
        }
    }
}

// The suite has its own name because GoogleTest does not allow TEST and TEST_F in the same suite.
TEST(InputRules, WholeNumbersWithinRangeAndDigitLimit) {
    struct Case {
        const char* typed;
        int64_t min, max;
        // 0 means no limit on the digits: "10000" is then refused for its range, not for its
        // length.
        int maxDigits;
        bool ok;
        const char* refusal;
    };
    // The last row does not fit into 64 bits and must still be reported as out of range, not as
    // something that is no integer. "1234567890" is within its range, but its 10 digits exceed the
    // limit of 9.
    const Case cases[] = {
        {"0", 0, 9999, 0, true, ""},
        {"9999", 0, 9999, 0, true, ""},
        {"10000", 0, 9999, 0, false,
         "'10000' is not a valid value for field 'QTY'. The allowed range is 0 to 9999"},
        {"-1", 0, 9999, 0, false,
         "'-1' is not a valid value for field 'QTY'. The allowed range is 0 to 9999"},
        {"12a", 0, 9999, 0, false, "'12a' is not a valid integer value"},
        {"1.5", 0, 9999, 0, false, "'1.5' is not a valid integer value"},
        {"123456789", 0, INT64_MAX, 9, true, ""},
        {"1234567890", 0, INT64_MAX, 9, false, "'1234567890' is too long: at most 9 digits"},
        {"99999999999999999999", 0, INT64_MAX, 0, false,
         "'99999999999999999999' is not a valid value for field 'QTY'. The allowed range is 0 to "
         "9223372036854775807"},
    };
    for (const Case& c : cases) {
        const auto checked =
            CheckInteger(QString::fromLatin1(c.typed), c.min, c.max, c.maxDigits, "QTY");
        EXPECT_EQ(checked.Ok(), c.ok) << c.typed;
        // Accepted text must leave the refusal empty, so this is compared for every row.
        EXPECT_EQ(checked.refusal, c.refusal) << c.typed;
    }
}

TEST(InputRules, DecimalsAndLengths) {
    EXPECT_DOUBLE_EQ(*CheckDecimal("12.50", 2).value, 12.5);
    EXPECT_DOUBLE_EQ(*CheckDecimal(".5").value, 0.5);
    EXPECT_EQ(CheckDecimal("1.234", 2).refusal, "'1.234' has more than 2 decimals");
    EXPECT_EQ(CheckDecimal("1,5x").refusal, "'1,5x' is not a valid number");
    // The limit is inclusive: 60 characters pass and 61 are refused.
    EXPECT_TRUE(CheckLength(QString(60, 'a'), 60).Ok());
    EXPECT_EQ(CheckLength(QString(61, 'a'), 60).refusal, "The text is longer than 60 characters");
}

TEST_F(InputRulesTest, CellRefusalsNameTheColumnTheRuleAndTheExpectedForm) {
    // A bound at the limit of a 32-bit integer counts as no bound and is left out of the message.
    // With only the upper bound open the text says "0 or more", with only the lower one open "10
    // or less", and with both open just "a whole number".
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
    struct Case {
        std::string got;
        const char* expected;
    };
    // The messages are built while this table is filled, so its date row uses the United States
    // order, before the locale changes further down.
    const Case cases[] = {
        {CellIntegerRefusal("BO", "-5", 0, kHighest),
         "BO: '-5' is not allowed. Enter a whole number of 0 or more."},
        {CellIntegerRefusal("BO", " first ", 0, kHighest),
         "BO: 'first' is not allowed. Enter a whole number of 0 or more."},
        {CellIntegerRefusal("QTY", "10000", 0, 9999),
         "QTY: '10000' is not allowed. Enter a whole number from 0 to 9999."},
        {CellIntegerRefusal("GAP", "x", kLowest, 10),
         "GAP: 'x' is not allowed. Enter a whole number of 10 or less."},
        {CellIntegerRefusal("N", "x", kLowest, kHighest),
         "N: 'x' is not allowed. Enter a whole number."},
        {CellDateRefusal("DOB", "2/31/2010"),
         "DOB: '2/31/2010' is not a date. Enter it as MM/DD/YYYY, for example 12/31/2010."},
        {CellTextRefusal("POS", 10), "POS: the text is too long. Enter at most 10 characters."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);

    // Both the pattern and the example must follow the new locale, so 12/31/2010 turns into
    // 31/12/2010.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));  // dd/MM/yyyy
    EXPECT_EQ(CellDateRefusal("ADDED", "31/02/2010"),
              "ADDED: '31/02/2010' is not a date. Enter it as DD/MM/YYYY, for example 31/12/2010.");
}

TEST_F(InputRulesTest, CellsShowNullEmptyDatesRegionalAndFixedDecimals) {
    using platform::db::Value;
    EXPECT_EQ(DisplayText(Value{}), "");
    EXPECT_EQ(DisplayText(Value{platform::db::Date{year{2026}, month{12}, day{17}}}), "12/17/26");
    // Currency units are ten-thousandths: 123456700 / 10000 = 12345.67, shown with the two
    // decimals asked for.
    EXPECT_EQ(DisplayText(Value{platform::db::Currency::FromUnits(123456700)}, 2), "12345.67");
    EXPECT_EQ(DisplayText(Value{int32_t{42}}), "42");
    EXPECT_EQ(DisplayText(Value{true}), "True");
}

}  // namespace
