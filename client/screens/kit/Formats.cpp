#include "client/screens/kit/Formats.h"

#include <QDate>
#include <QLocale>

QString RegionalShortDate(const platform::db::Date& day) {
    const QDate date(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                     static_cast<int>(static_cast<unsigned>(day.day())));
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString RegionalMoney(platform::db::Currency amount) {
    return QLocale().toCurrencyString(amount.Rounded(2).ToDouble(), QString(), 2);
}
