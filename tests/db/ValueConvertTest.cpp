/*
 * Checks the conversions between the kinds of database value without any database. Each test
 * passes Values straight to the free conversion functions and compares the result or the type of
 * exception. Two things recur throughout: null converts to the empty value of the target type, and
 * input that can't be read throws invalid_argument, while a number too large for the target throws
 * out_of_range. Nothing is shared but two constant samples, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/db/ValueConvert.h"

namespace {

using namespace platform::db;
using namespace std::chrono;

const Date kDate = year(2024) / 3 / 1;
const TimeOfDay kTime = hours(13) + minutes(5) + seconds(9);

struct TextCase {
    Value value;
    const char* text;
};

TEST(ValueConvertTest, AsStringGivesTheNaturalText) {
    // 9007199254740993 is 2 to the power 53 plus one, which a double can't hold, so it shows that
    // integers don't pass through floating point. Currency drops trailing zeros, and a time shows
    // its fraction only when there is one.
    const TextCase cases[] = {
        {std::monostate{}, ""},
        {true, "True"},
        {false, "False"},
        {int32_t{-42}, "-42"},
        {int64_t{9007199254740993}, "9007199254740993"},
        {0.1, "0.1"},
        {Currency::Parse("12.5"), "12.5"},
        {Currency::Parse("3"), "3"},
        {Currency::Parse("-0.0001"), "-0.0001"},
        {kDate, "2024-03-01"},
        {kTime, "13:05:09"},
        {kTime + TimeOfDay(1234), "13:05:09.1234"},
        {DateTime{kDate, kTime}, "2024-03-01 13:05:09"},
        {std::string("text"), "text"},
        {Bytes{'a', 'b'}, "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueToString(c.value), c.text) << c.text;
}

struct IntCase {
    Value value;
    int64_t expected;
};

TEST(ValueConvertTest, AsIntegerConvertsNumbersAndNumericText) {
    // The source type decides how a tie is rounded. Text and Currency go to the even neighbour, so
    // 12.5 gives 12 and 13.5 gives 14, while the double 2.5 gives 3.
    const IntCase cases[] = {
        {std::monostate{}, 0},
        {true, 1},
        {int32_t{7}, 7},
        {std::string(" 42 "), 42},
        {std::string("-17"), -17},
        {std::string("12.5"), 12},  // half to even
        {std::string("13.5"), 14},
        {std::string(""), 0},
        {Currency::Parse("2.5"), 2},
        {Currency::Parse("-3.5"), -4},
        {2.5, 3},  // a double rounds half away from zero
        {std::string("1e3"), 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueToInt64(c.value), c.expected) << ValueToString(c.value);

    // Digits followed by other characters are refused as a whole; the leading 12 is not used.
    EXPECT_THROW(ValueToInt64(std::string("12abc")), std::invalid_argument);
    EXPECT_THROW(ValueToInt64(Value(kDate)), std::invalid_argument);
    // 2 to the power 31 is one more than the highest 32-bit integer, while its negative on the
    // next line is exactly the lowest and must pass.
    EXPECT_THROW(ValueToInt32(int64_t{1} << 31), std::out_of_range);
    EXPECT_EQ(ValueToInt32(int64_t{-(int64_t{1} << 31)}), INT32_MIN);
}

TEST(ValueConvertTest, AsBooleanAcceptsNumbersAndTheUsualWords) {
    // Any number other than zero is true, down to the smallest Currency step, and blanks around a
    // word are ignored.
    const std::pair<Value, bool> cases[] = {
        {std::monostate{}, false},         {int32_t{5}, true},          {int64_t{0}, false},
        {Currency::Parse("0.0001"), true}, {std::string("True"), true}, {std::string("no"), false},
        {std::string("0"), false},         {std::string("1"), true},    {std::string(" y "), true},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ValueToBool(value), expected) << ValueToString(value);
    EXPECT_THROW(ValueToBool(std::string("maybe")), std::invalid_argument);
}

TEST(ValueConvertTest, AsCurrencyIsExact) {
    // Currency counts ten-thousandths, so 1.5 is 15000 units.
    EXPECT_EQ(ValueToCurrency(std::string("1.5")), Currency::FromUnits(15000));
    EXPECT_EQ(ValueToCurrency(int32_t{3}), Currency::FromInteger(3));
    EXPECT_EQ(ValueToCurrency(int64_t{-2}), Currency::FromInteger(-2));
    EXPECT_EQ(ValueToCurrency(0.1), Currency::FromUnits(1000));
    EXPECT_EQ(ValueToCurrency(std::monostate{}), Currency());
    EXPECT_THROW(ValueToCurrency(std::string("1,5")), std::invalid_argument);
    // The number fits 64 bits, but not once it is multiplied by 10000 to become units.
    EXPECT_THROW(ValueToCurrency(int64_t{1} << 62), std::out_of_range);
}

TEST(ValueConvertTest, DatesAndTimesReadTheirIsoText) {
    EXPECT_EQ(ValueToDate(std::string("2024-03-01")), kDate);
    EXPECT_EQ(ValueToDate(std::string("2024-03-01 13:05:09")), kDate);
    EXPECT_EQ(ValueToDate(DateTime{kDate, kTime}), kDate);
    EXPECT_EQ(ValueToDateTime(kDate), (DateTime{kDate, TimeOfDay{}}));
    // Either a T or a blank may part date and time, and the fraction .5 is 5000 ten-thousandths of
    // a second.
    EXPECT_EQ(ValueToDateTime(std::string("2024-03-01T13:05:09.5")),
              (DateTime{kDate, kTime + TimeOfDay(5000)}));
    EXPECT_EQ(ValueToTime(std::string("13:05")), hours(13) + minutes(5));
    EXPECT_EQ(ValueToTime(DateTime{kDate, kTime}), kTime);
    EXPECT_EQ(ValueToDate(std::monostate{}), Date{});
    // The day is checked against the calendar: February 2024 ends on the 29th.
    EXPECT_THROW(ValueToDate(std::string("2024-02-30")), std::invalid_argument);
    EXPECT_THROW(ValueToDate(std::string("01.03.2024")), std::invalid_argument);
    EXPECT_THROW(ValueToTime(std::string("25:00")), std::invalid_argument);
    // A plain integer is not taken as a count of days.
    EXPECT_THROW(ValueToDate(int32_t{1}), std::invalid_argument);
}

TEST(ValueConvertTest, ConvertValueKeepsNullAndTargetsTheKind) {
    // Null stays null here, unlike in the typed functions above, which turn it into zero or an
    // empty value.
    EXPECT_TRUE(IsNullValue(ConvertValue(std::monostate{}, 2)));
    // The second argument selects the type of the result: in these cases 2 gives a 32-bit integer,
    // 3 a 64-bit one, 9 text and 5 Currency.
    EXPECT_EQ(ConvertValue(std::string("5"), 2), Value(int32_t{5}));
    EXPECT_EQ(ConvertValue(int32_t{5}, 3), Value(int64_t{5}));
    EXPECT_EQ(ConvertValue(int32_t{5}, 9), Value(std::string("5")));
    EXPECT_EQ(ConvertValue(std::string("2.50"), 5), Value(Currency::FromUnits(25000)));
}

}  // namespace
