/*
 * Moves the decimal point of scaled integers and parses decimal text into them, without floating
 * point. Division and parsing work on unsigned magnitudes, so the lowest int64 needs no special
 * arithmetic, and both round half to even. Rescale multiplies or divides depending on the
 * direction, and overflow is reported through return values.
 */
#include "platform/db/DecimalMath.h"

#include <limits>

namespace platform::db::decimal {

int64_t PowerOfTen(int n) {
    int64_t result = 1;
    for (int i = 0; i < n; ++i) result *= 10;
    return result;
}

int64_t DivideHalfEven(int64_t value, int digits) {
    if (digits <= 0) return value;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic is defined even for the lowest int64, whose magnitude of
    // 2^63 has no positive int64.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // 10^19 still fits in uint64; a larger divisor exceeds every magnitude by more than twice.
    if (digits > 19) return 0;
    uint64_t divisor = 1;
    for (int i = 0; i < digits; ++i) divisor *= 10;

    uint64_t quotient = magnitude / divisor;
    const uint64_t remainder = magnitude % divisor;
    const uint64_t rest = divisor - remainder;  // remainder > divisor / 2 without overflow
    // An exact half goes to the even quotient: 25 by one digit leaves 5 against 5 and stays at 2,
    // while 35 becomes 4.
    if (remainder > rest || (remainder == rest && (quotient & 1))) ++quotient;
    return negative ? -static_cast<int64_t>(quotient) : static_cast<int64_t>(quotient);
}

bool MultiplyByPowerOfTen(int64_t value, int digits, int64_t& result) {
    // Zero succeeds for any number of digits, so it is handled before the limit below.
    if (value == 0) {
        result = 0;
        return true;
    }
    // 10^19 is beyond int64, so any other value would overflow. The test also keeps PowerOfTen
    // within its range.
    if (digits > 18) return false;
    return !__builtin_mul_overflow(value, PowerOfTen(digits), &result);
}

bool Rescale(int64_t value, int fromDigits, int toDigits, int64_t& result) {
    if (toDigits >= fromDigits) return MultiplyByPowerOfTen(value, toDigits - fromDigits, result);
    // Going from 3 decimals to 2, 12345 becomes 1234 and 12355 becomes 1236.
    result = DivideHalfEven(value, fromDigits - toDigits);
    return true;
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

ParseResult ParseScaled(std::string_view text, int digits, int64_t& result) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    // The magnitude in the target scale, built digit by digit; the first digit past the last
    // kept decimal and whether anything non-zero follows it decide the rounding.
    uint64_t magnitude = 0;
    int digitCount = 0;
    int decimals = 0;
    bool seenPoint = false;
    int roundingDigit = -1;
    bool stickyNonZero = false;
    bool overflow = false;
    const auto append = [&](int d) {
        // Once set, the flag stops further arithmetic, but scanning goes on, so a later bad
        // character still yields NotANumber.
        overflow = overflow || __builtin_mul_overflow(magnitude, uint64_t{10}, &magnitude) ||
                   __builtin_add_overflow(magnitude, static_cast<uint64_t>(d), &magnitude);
    };

    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '.') {
            if (seenPoint) return ParseResult::NotANumber;
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9') return ParseResult::NotANumber;
        ++digitCount;
        const int d = c - '0';
        if (!seenPoint || decimals < digits) {
            append(d);
            if (seenPoint) ++decimals;
        } else if (roundingDigit < 0) {
            roundingDigit = d;
        } else if (d != 0) {
            stickyNonZero = true;
        }
    }
    // Rejects empty text, a lone sign and a lone point; "5." and ".5" both pass.
    if (digitCount == 0) return ParseResult::NotANumber;
    // Pads missing decimals: "1.5" with four digits becomes 15000.
    for (; decimals < digits; ++decimals) append(0);

    // With two digits, "1.225" keeps 122 because the half meets an even number, while "1.2251"
    // becomes 123 because a non-zero digit follows the 5.
    const bool roundUp =
        roundingDigit > 5 || (roundingDigit == 5 && (stickyNonZero || (magnitude & 1)));
    if (roundUp) overflow = overflow || __builtin_add_overflow(magnitude, uint64_t{1}, &magnitude);
    if (overflow) return ParseResult::Overflow;

    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        // The negative side reaches one further than the positive. That value is assigned
        // directly, since its magnitude does not fit int64.
        if (magnitude > kMaxPositive + 1) return ParseResult::Overflow;
        result = magnitude == kMaxPositive + 1 ? std::numeric_limits<int64_t>::min()
                                               : -static_cast<int64_t>(magnitude);
        return ParseResult::Ok;
    }
    if (magnitude > kMaxPositive) return ParseResult::Overflow;
    result = static_cast<int64_t>(magnitude);
    return ParseResult::Ok;
}

}  // namespace platform::db::decimal
