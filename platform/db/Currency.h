#pragma once
// Exact fixed-point money: an int64 count of 1/10000, as NUMERIC(18,4) stores it.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::db {

class Currency {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromUnits(int64_t units) {
        Currency c;
        c.units_ = units;
        return c;
    }
    static constexpr Currency FromInteger(int64_t whole) { return FromUnits(whole * kScale); }
    // Rounds half to even at the fourth decimal.
    static Currency FromDouble(double value);
    // Exact decimal text: "-12.5", "0.0001", "3". More than four decimals round half to even.
    // Throws std::invalid_argument on anything that is not a plain decimal number.
    static Currency Parse(std::string_view text);
    // Converts a scaled integer (value * 10^-scaleDigits) exactly, rounding half to even.
    static Currency FromScaled(int64_t value, int scaleDigits);

    constexpr int64_t Units() const { return units_; }
    double ToDouble() const { return static_cast<double>(units_) / kScale; }
    // Fixed notation with the given number of decimals (0..4), rounded half to even.
    std::string ToString(int decimals = 4) const;
    // Rounded half to even to the given number of decimals, still as Currency.
    Currency Rounded(int decimals) const;

    constexpr Currency operator-() const { return FromUnits(-units_); }
    constexpr Currency operator+(Currency o) const { return FromUnits(units_ + o.units_); }
    constexpr Currency operator-(Currency o) const { return FromUnits(units_ - o.units_); }
    constexpr Currency operator*(int64_t n) const { return FromUnits(units_ * n); }
    Currency& operator+=(Currency o) {
        units_ += o.units_;
        return *this;
    }
    Currency& operator-=(Currency o) {
        units_ -= o.units_;
        return *this;
    }
    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    int64_t units_ = 0;
};

}  // namespace platform::db
