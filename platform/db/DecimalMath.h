#pragma once
// Integer arithmetic on scaled decimals, shared by Currency and the NUMERIC conversions.

#include <cstdint>
#include <string_view>

namespace platform::db::decimal {

// 10^n for 0 <= n <= 18.
int64_t PowerOfTen(int n);

// value / 10^digits rounded half to even; digits >= 0 (any size).
int64_t DivideHalfEven(int64_t value, int digits);

// value * 10^digits; false on overflow.
bool MultiplyByPowerOfTen(int64_t value, int digits, int64_t& result);

// Changes the scale of a scaled integer exactly (half to even when decimals are dropped).
// fromDigits / toDigits count decimals. False on overflow.
bool Rescale(int64_t value, int fromDigits, int toDigits, int64_t& result);

enum class ParseResult { Ok, NotANumber, Overflow };

// Parses a plain decimal ("-12.5", "+3", ".25", surrounding blanks allowed) into an integer
// scaled by 10^digits (0 <= digits <= 18), rounding further decimals half to even.
ParseResult ParseScaled(std::string_view text, int digits, int64_t& result);

}  // namespace platform::db::decimal
