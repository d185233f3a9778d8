/*
 * Converts a Value from one alternative to another and formats values as text. Each ValueTo
 * function visits the variant with one lambda per accepted kind, and where some kinds are refused,
 * a generic lambda throws for them. Text goes through the helpers in the unnamed namespace, which
 * trim it, treat blank text as the empty value and otherwise require the whole text to match.
 * ConvertValue sits on top and picks the ValueTo function by variant index. The functions share no
 * mutable state, so they can be called in any order.
 */
#include "platform/db/ValueConvert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace platform::db {

namespace {

using namespace std::chrono;

// Merges several lambdas into one visitor by inheriting each call operator. For a kind without a
// lambda of its own, a generic const auto& lambda is an exact match and so wins over lambdas that
// would need a conversion.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Deduces the base classes from the lambdas in Overloaded{...}, whose types cannot be spelled out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Returns a view into the caller's characters, not a copy, so the result must not outlive the text
// it came from.
std::string_view Trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// The names are looked up by variant index, so they must stay in the order of the alternatives in
// Value. A kind added there needs its name at the same position here.
const char* KindName(const Value& v) {
    static const char* const kNames[] = {
        "NULL",   "a boolean", "an integer",      "an integer", "a number",   "a currency value",
        "a date", "a time",    "a date and time", "text",       "binary data"};
    return kNames[v.index()];
}

// Being noreturn, it can be the whole body of a lambda declared to return a value. The message
// names the kind of the value, not its content.
[[noreturn]] void ThrowCannotConvert(const Value& v, const char* target) {
    throw std::invalid_argument(std::string("cannot convert ") + KindName(v) + " to " + target);
}

// Succeeds only if the number uses up the whole text: "12abc" stops at 'a' and fails, and so does
// a number too large for 64 bits. from_chars does not accept a leading '+', so it is removed
// first.
bool ParseWholeInt64(std::string_view s, int64_t& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// Works like ParseWholeInt64. from_chars ignores the locale, so the decimal separator is '.'
// everywhere and "1,5" is refused at the comma.
bool ParseWholeDouble(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

int64_t RoundedToInt64(double d, const Value& original) {
    // The limits are 2^63 and -2^63, both exact as doubles. The upper one is excluded because the
    // largest int64_t is 2^63 - 1; the lower one is a valid result. The check must come before
    // llround, whose result is unspecified outside the range.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        throw std::out_of_range(ValueToString(original) + " is out of the integer range");
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(d);
}

// Tries the exact forms before the inexact one: whole integer, then currency, then double. Large
// integers must not reach the double step needlessly, since a double cannot hold every integer
// above 2^53.
int64_t StringToInt64(std::string_view text) {
    const std::string_view s = Trim(text);
    if (s.empty()) return 0;
    int64_t whole = 0;
    if (ParseWholeInt64(s, whole)) return whole;
    try {
        // Rounds before dividing, because integer division alone would cut off the fraction. Only
        // std::invalid_argument moves on to the double attempt; another exception from
        // Currency::Parse leaves the function.
        return Currency::Parse(s).Rounded(0).Units() / Currency::kScale;
    } catch (const std::invalid_argument&) {
    }
    double d = 0;
    if (ParseWholeDouble(s, d)) return RoundedToInt64(d, std::string(s));
    throw std::invalid_argument(Quoted(s) + " is not a valid integer");
}

double StringToDouble(std::string_view text) {
    const std::string_view s = Trim(text);
    if (s.empty()) return 0;
    double d = 0;
    if (ParseWholeDouble(s, d)) return d;
    throw std::invalid_argument(Quoted(s) + " is not a valid number");
}

// Lowers only the letters of a, so b must already be in lower case. Only ASCII letters are folded.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// Accepts the listed words in any case, then any number, where zero is false: "0.0" gives false
// and "2" gives true. Other words, such as "on", throw.
bool StringToBool(std::string_view text) {
    const std::string_view s = Trim(text);
    if (s.empty()) return false;
    for (const char* yes : {"true", "t", "yes", "y"})
        if (EqualsNoCase(s, yes)) return true;
    for (const char* no : {"false", "f", "no", "n"})
        if (EqualsNoCase(s, no)) return false;
    double d = 0;
    if (ParseWholeDouble(s, d)) return d != 0;
    throw std::invalid_argument(Quoted(s) + " is not a valid boolean");
}

// Reads exactly `width` digits (or 1..width when width is negative) at s[pos].
bool ReadDigits(std::string_view s, size_t& pos, int width, int& out) {
    // A negative width marks a variable-length number: -2 means one or two digits.
    const int maxWidth = width < 0 ? -width : width;
    int count = 0;
    out = 0;
    // Stops at the maximum width even if more digits follow, leaving pos on the next one for the
    // caller to accept or refuse. pos also stays advanced after a failure.
    while (pos < s.size() && count < maxWidth && s[pos] >= '0' && s[pos] <= '9') {
        out = out * 10 + (s[pos++] - '0');
        ++count;
    }
    return width < 0 ? count > 0 : count == width;
}

// Reads h:mm, with optional seconds and fraction, and leaves pos behind what it read. Callers must
// check for trailing text themselves.
bool ParseTimeAt(std::string_view s, size_t& pos, TimeOfDay& out) {
    int h = 0, m = 0, sec = 0, fraction = 0;
    if (!ReadDigits(s, pos, -2, h) || pos >= s.size() || s[pos++] != ':' ||
        !ReadDigits(s, pos, 2, m))
        return false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!ReadDigits(s, pos, 2, sec)) return false;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            const size_t start = pos;
            if (!ReadDigits(s, pos, -4, fraction)) return false;
            // Scales the digits read to 1/10000 s: ".25" is read as 25 with two digits, then
            // becomes 250 and 2500.
            for (size_t digits = pos - start; digits < 4; ++digits) fraction *= 10;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;  // finer than 1/10000 s
        }
    }
    // Refuses 24:00 and a leap second written as 60.
    if (h > 23 || m > 59 || sec > 59) return false;
    // The coarser units convert exactly to 1/10000 s: 9:05:07.25 gives a count of 327072500.
    out = hours(h) + minutes(m) + seconds(sec) + TimeOfDay(fraction);
    return true;
}

// The year needs exactly four digits, while month and day may have one or two, so "2024-3-1" is
// accepted.
bool ParseDateAt(std::string_view s, size_t& pos, Date& out) {
    int y = 0, mo = 0, d = 0;
    if (!ReadDigits(s, pos, 4, y) || pos >= s.size() || s[pos++] != '-' ||
        !ReadDigits(s, pos, -2, mo) || pos >= s.size() || s[pos++] != '-' ||
        !ReadDigits(s, pos, -2, d))
        return false;
    // The slash operators build a date without checking it; ok() then tests it against the
    // calendar, so 2024-02-29 passes and 2023-02-29 fails.
    out = year(y) / month(static_cast<unsigned>(mo)) / day(static_cast<unsigned>(d));
    return out.ok();
}

// Blank text gives the default DateTime, whose date is all zeros and not a calendar date.
// dateOnlyAllowed decides whether a date without a time is taken as midnight or refused.
DateTime StringToDateTime(std::string_view text, bool dateOnlyAllowed) {
    const std::string_view s = Trim(text);
    DateTime result;
    if (s.empty()) return result;
    size_t pos = 0;
    if (!ParseDateAt(s, pos, result.date))
        throw std::invalid_argument(Quoted(s) + " is not a valid date");
    // A date alone that is not allowed, a bad separator, a bad time and trailing text all fall
    // through to the throw below.
    if (pos == s.size()) {
        if (dateOnlyAllowed) return result;
    } else if ((s[pos] == ' ' || s[pos] == 'T') && ParseTimeAt(s, ++pos, result.time) &&
               pos == s.size()) {
        return result;
    }
    throw std::invalid_argument(Quoted(s) + " is not a valid date and time");
}

// Tries a plain time first. "2024-03-01 13:05" fails there, because "20" is not followed by ':',
// and is then read again from the start. A date without a time throws instead of passing as
// midnight.
TimeOfDay StringToTime(std::string_view text) {
    const std::string_view s = Trim(text);
    if (s.empty()) return TimeOfDay{};
    size_t pos = 0;
    TimeOfDay t{};
    if (ParseTimeAt(s, pos, t) && pos == s.size()) return t;
    // A full timestamp gives its time of day.
    return StringToDateTime(s, false).time;
}

// to_chars writes the shortest text that reads back as the same double, so 0.1 stays "0.1". It
// adds no terminating zero, hence the string is built up to r.ptr.
std::string FormatDouble(double d) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, r.ptr);
}

}  // namespace

std::string FormatDate(Date d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buffer;
}

// Splits the count of 1/10000 s: 471091234 leaves a fraction of 1234 and 47109 seconds, which is
// 13:05:09.1234. A fraction keeps all four digits, so a quarter second is ".2500". Hours are not
// wrapped at 24.
std::string FormatTime(TimeOfDay t) {
    const int64_t total = t.count();
    const int64_t fraction = total % 10000;
    const int64_t secs = total / 10000;
    char buffer[32];
    if (fraction != 0) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%04lld",
                      static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                      static_cast<long long>(secs % 60), static_cast<long long>(fraction));
    } else {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld",
                      static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                      static_cast<long long>(secs % 60));
    }
    return buffer;
}

// Writes the time even at midnight, and joins the parts with a separator that StringToDateTime
// accepts.
std::string FormatDateTime(const DateTime& dt) {
    return FormatDate(dt.date) + " " + FormatTime(dt.time);
}

// Strips zeros from the four-decimal form: "12.5000" becomes "12.5". The decimal point ends the
// stripping, so "100.0000" becomes "100." and then "100", keeping the zeros of the whole part.
std::string FormatCurrencyPlain(Currency c) {
    std::string text = c.ToString(4);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// Has no generic lambda, so a kind added to Value needs its own here. Binary data is copied byte
// for byte, without hex or other encoding, and the result may contain zero bytes.
std::string ValueToString(const Value& v) {
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string(); },
                          [](bool b) { return std::string(b ? "True" : "False"); },
                          [](int32_t i) { return std::to_string(i); },
                          [](int64_t i) { return std::to_string(i); },
                          [](double d) { return FormatDouble(d); },
                          [](Currency c) { return FormatCurrencyPlain(c); },
                          [](Date d) { return FormatDate(d); },
                          [](TimeOfDay t) { return FormatTime(t); },
                          [](const DateTime& dt) { return FormatDateTime(dt); },
                          [](const std::string& s) { return s; },
                          [](const Bytes& b) { return std::string(b.begin(), b.end()); },
                      },
                      v);
}

// Fractions are rounded, not cut off, for doubles, currency and text alike. Dates, times and
// binary data throw.
int64_t ValueToInt64(const Value& v) {
    return std::visit(
        Overloaded{
            [](std::monostate) -> int64_t { return 0; },
            [](bool b) -> int64_t { return b ? 1 : 0; },
            [](int32_t i) -> int64_t { return i; },
            [](int64_t i) -> int64_t { return i; },
            [&v](double d) -> int64_t { return RoundedToInt64(d, v); },
            [](Currency c) -> int64_t { return c.Rounded(0).Units() / Currency::kScale; },
            [](const std::string& s) -> int64_t { return StringToInt64(s); },
            [&v](const auto&) -> int64_t { ThrowCannotConvert(v, "an integer"); },
        },
        v);
}

// Converts at 64 bits first and then checks the range, so 2147483648 throws instead of wrapping to
// a negative number.
int32_t ValueToInt32(const Value& v) {
    const int64_t wide = ValueToInt64(v);
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        throw std::out_of_range(std::to_string(wide) + " is out of the 32-bit integer range");
    return static_cast<int32_t>(wide);
}

// Tests currency by its raw units, without rounding, so even 0.0001 counts as true.
bool ValueToBool(const Value& v) {
    return std::visit(Overloaded{
                          [](std::monostate) { return false; },
                          [](bool b) { return b; },
                          [](int32_t i) { return i != 0; },
                          [](int64_t i) { return i != 0; },
                          [](double d) { return d != 0; },
                          [](Currency c) { return c.Units() != 0; },
                          [](const std::string& s) { return StringToBool(s); },
                          [&v](const auto&) -> bool { ThrowCannotConvert(v, "a boolean"); },
                      },
                      v);
}

Currency ValueToCurrency(const Value& v) {
    return std::visit(
        Overloaded{
            [](std::monostate) { return Currency(); },
            [](bool b) { return Currency::FromInteger(b ? 1 : 0); },
            [](int32_t i) { return Currency::FromInteger(i); },
            [](int64_t i) { return Currency::FromScaled(i, 0); },
            [](double d) { return Currency::FromDouble(d); },
            [](Currency c) { return c; },
            [](const std::string& s) {
                // Blank text is caught here and gives zero, so Currency::Parse gets only text with
                // content.
                const std::string_view t = Trim(s);
                return t.empty() ? Currency() : Currency::Parse(t);
            },
            [&v](const auto&) -> Currency { ThrowCannotConvert(v, "a currency value"); },
        },
        v);
}

// Integers beyond 2^53 may lose their last digits: 9007199254740993 becomes 9007199254740992.
double ValueToDouble(const Value& v) {
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [](bool b) { return b ? 1.0 : 0.0; },
                          [](int32_t i) { return static_cast<double>(i); },
                          [](int64_t i) { return static_cast<double>(i); },
                          [](double d) { return d; },
                          [](Currency c) { return c.ToDouble(); },
                          [](const std::string& s) { return StringToDouble(s); },
                          [&v](const auto&) -> double { ThrowCannotConvert(v, "a number"); },
                      },
                      v);
}

// Drops the time part of a timestamp. In text that part must still be valid, so "2024-03-01 25:00"
// throws although only the date is wanted.
Date ValueToDate(const Value& v) {
    return std::visit(Overloaded{
                          [](std::monostate) { return Date{}; },
                          [](Date d) { return d; },
                          [](const DateTime& dt) { return dt.date; },
                          [](const std::string& s) { return StringToDateTime(s, true).date; },
                          [&v](const auto&) -> Date { ThrowCannotConvert(v, "a date"); },
                      },
                      v);
}

// A Date value is refused rather than read as midnight, which matches how StringToTime treats a
// date in text.
TimeOfDay ValueToTime(const Value& v) {
    return std::visit(Overloaded{
                          [](std::monostate) { return TimeOfDay{}; },
                          [](TimeOfDay t) { return t; },
                          [](const DateTime& dt) { return dt.time; },
                          [](const std::string& s) { return StringToTime(s); },
                          [&v](const auto&) -> TimeOfDay { ThrowCannotConvert(v, "a time"); },
                      },
                      v);
}

// A time without a date is refused both as a value and as text, since there is no day to attach it
// to.
DateTime ValueToDateTime(const Value& v) {
    return std::visit(
        Overloaded{
            [](std::monostate) { return DateTime{}; },
            [](Date d) {
                // A plain date becomes midnight of that day.
                return DateTime{d, TimeOfDay{}};
            },
            [](const DateTime& dt) { return dt; },
            [](const std::string& s) { return StringToDateTime(s, true); },
            [&v](const auto&) -> DateTime { ThrowCannotConvert(v, "a date and time"); },
        },
        v);
}

// Text is taken as its raw bytes and not decoded. Other kinds go through their text form, so the
// integer 12 becomes the two characters '1' and '2', and NULL becomes an empty vector.
Bytes ValueToBytes(const Value& v) {
    if (const auto* b = std::get_if<Bytes>(&v)) return *b;
    if (const auto* s = std::get_if<std::string>(&v)) return Bytes(s->begin(), s->end());
    const std::string text = ValueToString(v);
    return Bytes(text.begin(), text.end());
}

Value ConvertValue(const Value& v, size_t variantIndex) {
    // Must come before the switch: the ValueTo functions would turn NULL into zero, false or empty
    // text. Blank text is not NULL, so converting it to an integer kind gives 0.
    if (IsNullValue(v) || v.index() == variantIndex) return v;
    // The case numbers are positions in Value and must change with its order, as must the names in
    // KindName. Each function returns exactly the type at that position, so the result holds the
    // requested kind.
    switch (variantIndex) {
        case 1:
            return ValueToBool(v);
        case 2:
            return ValueToInt32(v);
        case 3:
            return ValueToInt64(v);
        case 4:
            return ValueToDouble(v);
        case 5:
            return ValueToCurrency(v);
        case 6:
            return ValueToDate(v);
        case 7:
            return ValueToTime(v);
        case 8:
            return ValueToDateTime(v);
        case 9:
            return ValueToString(v);
        case 10:
            return ValueToBytes(v);
        // Index 0 or one beyond the last kind returns the value unchanged instead of throwing.
        default:
            return v;
    }
}

}  // namespace platform::db
