#pragma once
// What the bound controls accept as typed text, apart from any widget: dates, whole numbers,
// decimals and text lengths. Each check gives the value or the reason it is refused.

#include "platform/db/Values.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace platform::ui {

// A value taken from typed text, or the message that says why it was refused.
template <class T>
struct Checked {
    std::optional<T> value;
    std::string refusal;
    bool Ok() const { return value.has_value(); }
};

// The regional short date ("17/12/2026", "12/17/26") or "yyyy-mm-dd"; empty text is no date.
Checked<platform::db::Date> CheckDate(const QString& text);
// A whole number, optionally signed, within [minimum, maximum]; at most maxDigits digits when
// maxDigits > 0. `field` names the column in the range message.
Checked<int64_t> CheckInteger(const QString& text, int64_t minimum, int64_t maximum,
                              int maxDigits = 0, const std::string& field = {});
// A decimal with '.' or the regional decimal point, at most `decimals` places (-1: any).
Checked<double> CheckDecimal(const QString& text, int decimals = -1);
// Text of at most maxLength characters (0: any length).
Checked<QString> CheckLength(const QString& text, int maxLength);

// A grid cell's refusal in the user's words: the column's caption, the rule and the form
// expected. Integers: a whole number within [minimum, maximum]; dates: the regional short form
// with the year in full, or yyyy-mm-dd; text: at most maxLength characters.
std::string CellIntegerRefusal(const std::string& caption, const QString& typed, int64_t minimum,
                               int64_t maximum);
std::string CellDateRefusal(const std::string& caption, const QString& typed);
std::string CellTextRefusal(const std::string& caption, int maxLength);

// The text a cell shows: "" for NULL, dates in the regional short form, times "hh:mm",
// currency and floats with `decimals` places when >= 0, booleans "True"/"False".
QString DisplayText(const platform::db::Value& value, int decimals = -1);

}  // namespace platform::ui
