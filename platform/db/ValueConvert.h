#pragma once
// Conversions between the kinds of Value, as the field accessors and parameters need them.
// NULL converts to the empty value of each kind. A value that cannot be converted throws
// std::invalid_argument (or std::out_of_range) with a short description of the value.

#include <string>

#include "platform/db/Values.h"

namespace platform::db {

inline bool IsNullValue(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

std::string ValueToString(const Value& v);
int64_t ValueToInt64(const Value& v);
int32_t ValueToInt32(const Value& v);
bool ValueToBool(const Value& v);
Currency ValueToCurrency(const Value& v);
double ValueToDouble(const Value& v);
Date ValueToDate(const Value& v);
TimeOfDay ValueToTime(const Value& v);
DateTime ValueToDateTime(const Value& v);
Bytes ValueToBytes(const Value& v);

// Text forms used for dates and times: "2024-03-01", "13:05:09" (".1234" when the fraction is
// not zero), "2024-03-01 13:05:09".
std::string FormatDate(Date d);
std::string FormatTime(TimeOfDay t);
std::string FormatDateTime(const DateTime& dt);
// Currency with as few decimals as it needs: "12.5", "3", "-0.0001".
std::string FormatCurrencyPlain(Currency c);

// Converts to the kind whose variant index is given (NULL stays NULL).
Value ConvertValue(const Value& v, size_t variantIndex);

}  // namespace platform::db
