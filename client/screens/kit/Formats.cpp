/*
 * Turns stored dates, moments and amounts into text through the default QLocale, converting each
 * to the type Qt formats first.
 */
#include "client/screens/kit/Formats.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

QString RegionalShortDate(const platform::db::Date& day) {
    const QDate date(static_cast<int>(day.year()),
                     static_cast<int>(static_cast<unsigned>(day.month())),
                     static_cast<int>(static_cast<unsigned>(day.day())));
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString RegionalShortDateTime(const platform::db::DateTime& moment) {
    const auto& day = moment.date;
    const QDate date(static_cast<int>(day.year()),
                     static_cast<int>(static_cast<unsigned>(day.month())),
                     static_cast<int>(static_cast<unsigned>(day.day())));
    // Anything finer than a millisecond is cut off. 16:28 gives 59,280,000, and a whole day of
    // 86,400,000 still fits the int below.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time).count();
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(milliseconds));
    return QLocale().toString(QDateTime(date, time), QLocale::ShortFormat);
}

QString RegionalMoney(platform::db::Currency amount) {
    // Rounded while still a Currency, so the conversion to double does not decide the second
    // decimal.
    return QLocale().toCurrencyString(amount.Rounded(2).ToDouble(), QString(), 2);
}
