/*
 * Turns text, doubles and scaled integers into a count of ten-thousandths, and that count back
 * into text. FromDouble prints its value and hands the text to Parse, so both share one rounding
 * path; the other functions divide half to even through the decimal helpers. Conversions whose
 * result does not fit throw std::out_of_range.
 */
#include "platform/db/Currency.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/db/DecimalMath.h"

namespace platform::db {

namespace {

[[noreturn]] void ThrowNotANumber(std::string_view text) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid decimal number");
}

[[noreturn]] void ThrowOverflow(std::string_view text) {
    throw std::out_of_range("'" + std::string(text) + "' is out of the currency range");
}

}  // namespace

Currency Currency::Parse(std::string_view text) {
    int64_t units = 0;
    switch (decimal::ParseScaled(text, 4, units)) {
        case decimal::ParseResult::Ok:
            return FromUnits(units);
        case decimal::ParseResult::Overflow:
            ThrowOverflow(text);
        case decimal::ParseResult::NotANumber:
            break;
    }
    ThrowNotANumber(text);
}

Currency Currency::FromDouble(double value) {
    if (!std::isfinite(value)) throw std::invalid_argument("not a finite number");
    // The shortest text that reads back as the same double, then exact decimal rounding:
    // 2.675 is taken as the decimal 2.675, as the user typed it.
    char buffer[400];
    // Fixed format keeps an exponent out of the text; even the tiniest doubles take fewer than 330
    // characters.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) throw std::out_of_range("number out of the currency range");
    return Parse(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// With 125 and 2 digits the shift is 2, giving 12500 units (1.25); with 123455 and 5 digits,
// 12345.5 is a tie and becomes 12346.
Currency Currency::FromScaled(int64_t value, int scaleDigits) {
    if (scaleDigits == 4) return FromUnits(value);
    if (scaleDigits < 4) {
        const int shift = 4 - scaleDigits;
        int64_t units = 0;
        // 10^18 is the largest power of ten an int64 holds, so bigger shifts skip the
        // multiplication; zero stays zero at any scale.
        if (shift > 18 || __builtin_mul_overflow(value, decimal::PowerOfTen(shift), &units)) {
            if (value == 0) return {};
            throw std::out_of_range("scaled value out of the currency range");
        }
        return FromUnits(units);
    }
    return FromUnits(decimal::DivideHalfEven(value, scaleDigits - 4));
}

Currency Currency::Rounded(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    const int drop = 4 - decimals;
    const int64_t kept = decimal::DivideHalfEven(units_, drop);
    int64_t units = 0;
    // Rounding up can leave the range: the largest int64 count at one decimal would become
    // 9223372036854776000.
    if (__builtin_mul_overflow(kept, decimal::PowerOfTen(drop), &units))
        throw std::out_of_range("rounded value out of the currency range");
    return FromUnits(units);
}

std::string Currency::ToString(int decimals) const {
    if (decimals > 4) decimals = 4;
    if (decimals < 0) decimals = 0;
    const int drop = 4 - decimals;
    // Rounded in the reduced scale so that the extremes of the range cannot overflow.
    const int64_t scaled = decimal::DivideHalfEven(units_, drop);
    // The sign comes from the rounded number, so -1 unit at two decimals prints 0.00 without a
    // minus.
    const bool negative = scaled < 0;
    // Negating as unsigned also works for the smallest int64, whose magnitude no int64 can hold.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    const uint64_t divisor = static_cast<uint64_t>(decimal::PowerOfTen(decimals));

    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / divisor);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % divisor);
        text += '.';
        // Restores leading zeros: 10050 units leave a remainder of 50, printed as 1.0050.
        text.append(static_cast<size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return text;
}

}  // namespace platform::db
