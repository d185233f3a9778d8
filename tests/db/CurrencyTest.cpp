/*
 * Checks the money type against fixed tables of expected values. An amount is a signed 64-bit
 * count of ten-thousandths, so "12.5" is 125000 units, and the tests compare that raw count to see
 * exactly what was stored. Text, scaled integers and doubles go in, units or text come out, and
 * digits beyond the scale are rounded half to even. Bad text or NaN must give
 * std::invalid_argument, and a value outside the 64-bit range std::out_of_range. The tests share
 * nothing but the two range limits.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/db/Currency.h"

using platform::db::Currency;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct ParseCase {
    const char* text;
    int64_t units;
};

TEST(CurrencyTest, ParsesExactDecimalsRoundingHalfToEven) {
    const ParseCase cases[] = {
        {"0", 0},
        {"3", 30000},
        {"+3", 30000},
        {" 7 ", 70000},
        {"12.5", 125000},
        {"-12.5", -125000},
        {".25", 2500},
        {"0.0001", 1},
        {"-0.0001", -1},
        {"1.00005", 10000},      // tie, 0 is even
        {"1.00015", 10002},      // tie, 1 is odd
        {"1.000050001", 10001},  // above the tie
        {"1.00004999", 10000},
        {"-1.00005", -10000},
        {"-1.00015", -10002},
        {"922337203685477.5807", kMax},
        {"-922337203685477.5808", kMin},
        {"922337203685477.58069", kMax},
    };
    // The failing text is streamed into the message because the rows share one EXPECT line.
    for (const auto& c : cases) {
        EXPECT_EQ(Currency::Parse(c.text).Units(), c.units) << c.text;
    }
}

TEST(CurrencyTest, RejectsTextThatIsNotAPlainDecimal) {
    for (const char* text : {"", " ", "abc", "1.2.3", "1e5", "--1", "12,5", ".", "-", "1 000"}) {
        EXPECT_THROW(Currency::Parse(text), std::invalid_argument) << "'" << text << "'";
    }
    // Range is judged after rounding. The last text lies halfway between 5807 and 5808 in its
    // final digits; the tie goes to the even 5808, one unit past kMax. The table above accepts
    // ...58069, which rounds down to 5807.
    for (const char* text : {"922337203685477.5808", "-922337203685477.5809",
                             "99999999999999999999", "922337203685477.58075"}) {
        EXPECT_THROW(Currency::Parse(text), std::out_of_range) << text;
    }
}

struct FormatCase {
    int64_t units;
    int decimals;
    const char* text;
};

// Rounding here only shapes the text, so a result that no Currency could hold still prints: kMax
// at 0 decimals gives 922337203685478, while Rounded(0) on the same amount throws.
TEST(CurrencyTest, FormatsWithFixedDecimalsRoundingHalfToEven) {
    const FormatCase cases[] = {
        {125000, 4, "12.5000"},
        {125000, 2, "12.50"},
        {150, 2, "0.02"},  // 1.5 hundredths, tie to even
        {250, 2, "0.02"},  // 2.5 hundredths, tie to even
        {251, 2, "0.03"},
        {-150, 2, "-0.02"},
        {-1, 2, "0.00"},  // no negative zero
        {25000, 0, "2"},
        {35000, 0, "4"},
        {1, 4, "0.0001"},
        {-1, 4, "-0.0001"},
        {kMax, 4, "922337203685477.5807"},
        {kMin, 4, "-922337203685477.5808"},
        {kMax, 0, "922337203685478"},
        {12345, 9, "1.2345"},  // clamped to four
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Currency::FromUnits(c.units).ToString(c.decimals), c.text)
            << c.units << " @" << c.decimals;
    }
}

TEST(CurrencyTest, TenTimesOneTenthIsExactlyOne) {
    Currency sum;
    for (int i = 0; i < 10; ++i) sum += Currency::Parse("0.1");
    EXPECT_EQ(sum, Currency::FromInteger(1));
    EXPECT_EQ(sum.ToString(), "1.0000");

    // 0.1 has no exact binary form, so ten additions end just below 1.0; the loop above adds 1000
    // units ten times and gets 10000.
    double floating = 0;
    for (int i = 0; i < 10; ++i) floating += 0.1;
    EXPECT_NE(floating, 1.0);  // why the money type exists
}

// The input stands for value / 10^digits: 12345 with 2 digits is 123.45, or 1234500 units.
struct ScaledCase {
    int64_t value;
    int digits;
    int64_t units;
};

// Up to four digits the value is multiplied, beyond four it is divided and rounded: 123456789 with
// 6 digits is 1234567.89 units, hence 1234568. With kMax and 23 digits the divisor is 10^19, more
// than int64_t can hold, and the result must still be right.
TEST(CurrencyTest, ConvertsOtherScalesExactly) {
    const ScaledCase cases[] = {
        {12345, 2, 1234500}, {7, 0, 70000}, {-7, 0, -70000}, {123456789, 6, 1234568},
        {5, 5, 0},                                                           // 0.00005: tie to even
        {15, 5, 2},                                                          // 0.00015: tie to even
        {-15, 5, -2},        {16, 5, 2},    {kMax, 4, kMax}, {kMax, 23, 1},  // 0.92 of a unit
        {kMax, 24, 0},       {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Currency::FromScaled(c.value, c.digits).Units(), c.units)
            << c.value << " e-" << c.digits;
    }
    EXPECT_THROW(Currency::FromScaled(kMax, 0), std::out_of_range);
    // Two digits still need a factor of 100, which takes a tenth of kMin out of range.
    EXPECT_THROW(Currency::FromScaled(kMin / 10, 2), std::out_of_range);
}

// The double nearest to 2.675 lies slightly below it, yet 26750 units are expected. Ties are
// likewise judged on the decimal: 0.00015 is 1.5 units and goes to the even 2.
TEST(CurrencyTest, FromDoubleTakesTheDecimalTheDoubleStandsFor) {
    EXPECT_EQ(Currency::FromDouble(2.675).Units(), 26750);
    EXPECT_EQ(Currency::FromDouble(0.1).Units(), 1000);
    EXPECT_EQ(Currency::FromDouble(-0.1).Units(), -1000);
    EXPECT_EQ(Currency::FromDouble(0.00005).Units(), 0);
    EXPECT_EQ(Currency::FromDouble(0.00015).Units(), 2);
    EXPECT_THROW(Currency::FromDouble(1e300), std::out_of_range);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()),
                 std::invalid_argument);
}

TEST(CurrencyTest, RoundedKeepsTheScale) {
    EXPECT_EQ(Currency::FromUnits(150).Rounded(2), Currency::FromUnits(200));
    EXPECT_EQ(Currency::FromUnits(250).Rounded(2), Currency::FromUnits(200));
    EXPECT_EQ(Currency::FromUnits(-25000).Rounded(0), Currency::FromUnits(-20000));
    EXPECT_EQ(Currency::FromUnits(12345).Rounded(4), Currency::FromUnits(12345));
    // The nearest whole amount needs 9223372036854780000 units, more than kMax.
    EXPECT_THROW(Currency::FromUnits(kMax).Rounded(0), std::out_of_range);
}

}  // namespace
