/*
 * Checks typed text and words the refusals, and formats database values for display. Each Check
 * function returns either a value or a refusal and stops at the first rule broken, so the user
 * reads one reason at a time. Dates and decimal numbers follow the default QLocale. The Cell
 * functions check nothing: they only build the message for input already refused.
 */
#include "platform/ui/InputRules.h"

#include "platform/db/ValueConvert.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform::ui {

namespace db = platform::db;

namespace {

std::string Quoted(const QString& text) {
    return "'" + text.toStdString() + "'";
}

QDate ToQDate(const db::Date& d) {
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

// QLocale reads a two-digit year as 19xx, so "49" arrives as 1949 and moves to 2049, while "50"
// stays 1950. With a four-digit format the year stands as typed.
std::optional<QDate> ParseWith(const QString& text, const QString& format) {
    QDate date = QLocale().toDate(text, format);
    if (!date.isValid()) return std::nullopt;
    // A two-digit year reads within 1950-2049 ("26" is 2026, "99" is 1999), as people mean it.
    if (!format.contains(QLatin1String("yyyy")) && date.year() < 1950) date = date.addYears(100);
    return date;
}

}  // namespace

Checked<db::Date> CheckDate(const QString& typed) {
    const QString text = typed.trimmed();
    Checked<db::Date> result;
    std::optional<QDate> date;
    // Year-month-day is accepted in every locale, also without leading zeros, as in 2026-3-7. Text
    // of this shape that is no real date, such as 2026-02-30, is refused without trying the
    // locale's format.
    if (QRegularExpression(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$")).match(text).hasMatch()) {
        date = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
        // fromString reports failure by an invalid date, not an empty optional, and the test
        // further down looks only for an empty one.
        if (date && !date->isValid()) date.reset();
    } else if (!text.isEmpty()) {
        const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
        date = ParseWith(text, shortFormat);
        // Lets a full year be typed where the locale's short format has two digits: with dd.MM.yy,
        // "31.12.2010" fails above and is read here as dd.MM.yyyy.
        if (!date && shortFormat.contains(QLatin1String("yy")) &&
            !shortFormat.contains(QLatin1String("yyyy"))) {
            QString longYear = shortFormat;
            longYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
            date = ParseWith(text, longYear);
        }
    }
    if (!date) {
        result.refusal = Quoted(typed) + " is not a valid date";
        return result;
    }
    result.value = db::Date{std::chrono::year{date->year()},
                            std::chrono::month{static_cast<unsigned>(date->month())},
                            std::chrono::day{static_cast<unsigned>(date->day())}};
    return result;
}

// Tests the shape, then the number of digits, then the range. A maxDigits of zero or less switches
// the digit test off.
Checked<int64_t> CheckInteger(const QString& typed, int64_t minimum, int64_t maximum, int maxDigits,
                              const std::string& field) {
    const QString text = typed.trimmed();
    Checked<int64_t> result;
    static const QRegularExpression kWhole(QStringLiteral("^[+-]?\\d+$"));
    if (!kWhole.match(text).hasMatch()) {
        result.refusal = Quoted(typed) + " is not a valid integer value";
        return result;
    }
    // The sign is not counted but leading zeros are: "-0042" has 4 digits. The pattern has ensured
    // that text[0] exists.
    const qsizetype digits = text.size() - ((text[0] == '+' || text[0] == '-') ? 1 : 0);
    if (maxDigits > 0 && digits > maxDigits) {
        result.refusal =
            Quoted(typed) + " is too long: at most " + std::to_string(maxDigits) + " digits";
        return result;
    }
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    // A number too large for 64 bits makes ok false and is reported as out of range.
    if (!ok || number < minimum || number > maximum) {
        result.refusal = Quoted(typed) + " is not a valid value" +
                         (field.empty() ? std::string() : " for field '" + field + "'") +
                         ". The allowed range is " + std::to_string(minimum) + " to " +
                         std::to_string(maximum);
        return result;
    }
    result.value = number;
    return result;
}

Checked<double> CheckDecimal(const QString& typed, int decimals) {
    QString text = typed.trimmed();
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) text.replace(point, QLatin1String("."));
    Checked<double> result;
    // Accepts "5." and ".5", but not a lone point or an exponent such as "1e3".
    static const QRegularExpression kDecimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const auto match = kDecimal.match(text);
    const qsizetype dot = text.indexOf('.');
    // Counted in the text and not in the number, so trailing zeros count: "1.50" has 2 places,
    // "5." has none.
    const qsizetype places = dot < 0 ? 0 : text.size() - dot - 1;
    bool ok = match.hasMatch();
    const double number = ok ? text.toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(number)) {
        result.refusal = Quoted(typed) + " is not a valid number";
        return result;
    }
    // Refuses extra places instead of rounding them away; a negative decimals sets no limit.
    if (decimals >= 0 && places > decimals) {
        result.refusal = Quoted(typed) + " has more than " + std::to_string(decimals) + " decimals";
        return result;
    }
    result.value = number;
    return result;
}

// A maxLength of zero or less means no limit. The text comes back as typed, with its outer spaces,
// unlike in the number and date checks.
Checked<QString> CheckLength(const QString& text, int maxLength) {
    Checked<QString> result;
    if (maxLength > 0 && text.size() > maxLength) {
        result.refusal = "The text is longer than " + std::to_string(maxLength) + " characters";
        return result;
    }
    result.value = text;
    return result;
}

// A bound at or beyond the 32-bit range counts as no bound and is left out of the message: 0 to
// 2147483647 reads "of 0 or more", 1 to 12 reads "from 1 to 12".
std::string CellIntegerRefusal(const std::string& caption, const QString& typed, int64_t minimum,
                               int64_t maximum) {
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
    std::string rule;
    if (minimum <= kLowest && maximum >= kHighest)
        rule = "Enter a whole number";
    else if (maximum >= kHighest)
        rule = "Enter a whole number of " + std::to_string(minimum) + " or more";
    else if (minimum <= kLowest)
        rule = "Enter a whole number of " + std::to_string(maximum) + " or less";
    else
        rule = "Enter a whole number from " + std::to_string(minimum) + " to " +
               std::to_string(maximum);
    return caption + ": " + Quoted(typed.trimmed()) + " is not allowed. " + rule + ".";
}

std::string CellDateRefusal(const std::string& caption, const QString& typed) {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year is widened so that the pattern and the example both show all four digits.
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), "yyyy");
    const QString example = QLocale().toString(QDate(2010, 12, 31), format);
    // The format in the letters people know: DD, MM and YYYY.
    QString shown = format;
    // Each run of letters is replaced whole, whatever its length, so d.M.yyyy is shown as
    // DD.MM.YYYY.
    shown.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("YYYY"));
    shown.replace(QRegularExpression(QStringLiteral("d+")), QStringLiteral("DD"));
    shown.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("MM"));
    return caption + ": " + Quoted(typed.trimmed()) + " is not a date. Enter it as " +
           shown.toStdString() + ", for example " + example.toStdString() + ".";
}

std::string CellTextRefusal(const std::string& caption, int maxLength) {
    return caption + ": the text is too long. Enter at most " + std::to_string(maxLength) +
           " characters.";
}

// Picks the format by the type the value holds; a null gives empty text. The decimals matter only
// for double and Currency, where a negative number means no fixed count: a double then shows up to
// 15 significant digits, while 2.5 with decimals 2 shows "2.50".
QString DisplayText(const db::Value& value, int decimals) {
    return std::visit(
        [decimals](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? QStringLiteral("True") : QStringLiteral("False");
            } else if constexpr (std::is_same_v<T, db::Date>) {
                return QLocale().toString(ToQDate(v), QLocale::ShortFormat);
            } else if constexpr (std::is_same_v<T, db::DateTime>) {
                // Cut to whole minutes, not rounded: 13:45:59 gives 825 minutes, shown as 13:45.
                const auto minutes =
                    std::chrono::duration_cast<std::chrono::minutes>(v.time).count();
                return QLocale().toString(ToQDate(v.date), QLocale::ShortFormat) +
                       QString::asprintf(" %02lld:%02lld", static_cast<long long>(minutes / 60),
                                         static_cast<long long>(minutes % 60));
            } else if constexpr (std::is_same_v<T, db::TimeOfDay>) {
                const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(v).count();
                return QString::asprintf("%02lld:%02lld", static_cast<long long>(minutes / 60),
                                         static_cast<long long>(minutes % 60));
            } else if constexpr (std::is_same_v<T, double>) {
                return decimals >= 0 ? QString::number(v, 'f', decimals)
                                     : QString::number(v, 'g', 15);
            } else if constexpr (std::is_same_v<T, db::Currency>) {
                if (decimals >= 0) return QString::number(db::ValueToDouble(v), 'f', decimals);
                return QString::fromStdString(db::FormatCurrencyPlain(v));
            } else {
                return QString::fromStdString(db::ValueToString(v));
            }
        },
        value);
}

}  // namespace platform::ui
