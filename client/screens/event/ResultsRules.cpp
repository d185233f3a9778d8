/*
 * Lays out placed entries as fixed-width text lines under division headings. BuildResults first
 * has ColumnsFor measure all entries, then pads each line to those widths in ResultLine. Both
 * passes format money and time through the same helpers and locale options, which keeps the
 * measured width equal to the printed one.
 */
#include "client/screens/event/ResultsRules.h"

#include <QString>

#include <algorithm>

namespace {

QLocale Plain(const QLocale& regional) {
    QLocale locale = regional;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// Empty without money; otherwise the shortest text that reads back as the same amount: 150, 150.5.
QString MoneyText(const RoundEntry& e, const QLocale& locale) {
    if (e.rMoney <= 0) return {};
    return "$ " + locale.toString(e.rMoney, 'f', QLocale::FloatingPointShortest);
}

QString TimeText(const RoundEntry& e, const QLocale& locale) {
    return locale.toString(e.rTime, 'f', 3);
}

}  // namespace

ResultsColumns ColumnsFor(const std::vector<RoundEntry>& entries, const QLocale& regional) {
    const QLocale locale = Plain(regional);
    ResultsColumns c;
    for (const RoundEntry& e : entries) {
        c.money = std::max(c.money, static_cast<int>(MoneyText(e, locale).size()));
        c.place = std::max(c.place, static_cast<int>(QString::number(e.place).size()));
        c.name = std::max(c.name, static_cast<int>(QString::fromStdString(e.rName).size()));
        c.horse = std::max(c.horse, static_cast<int>(QString::fromStdString(e.horse).size()));
        c.time = std::max(c.time, static_cast<int>(TimeText(e, locale).size()));
    }
    return c;
}

// With the least money width of 13, "$ 150" is followed by 8 blanks, and an entry without money
// gets 13 blanks, so the place starts in the same column on both lines.
std::string ResultLine(const RoundEntry& e, const ResultsColumns& c, const QLocale& regional) {
    const QLocale locale = Plain(regional);
    const QString line = MoneyText(e, locale).leftJustified(c.money) + "  " + "  " +
                         QString::number(e.place).rightJustified(c.place) + "  " +
                         QString::fromStdString(e.rName).leftJustified(c.name) + " \\ " +
                         QString::fromStdString(e.horse).leftJustified(c.horse) + " - " +
                         TimeText(e, locale).rightJustified(c.time);
    return line.toStdString();
}

std::vector<ResultsHeading> BuildResults(const std::vector<RoundEntry>& entries,
                                         const QLocale& locale) {
    const ResultsColumns columns = ColumnsFor(entries, locale);
    std::vector<ResultsHeading> tree;
    std::string previous;
    for (const RoundEntry& e : entries) {
        // Entries in 1D, 1D, 2D give two headings; a 1D after that would open a third. Since
        // previous starts empty, a leading entry with an empty division opens none, and the check
        // on the next line keeps back() off an empty vector.
        if (e.rDiv != previous) tree.push_back({e.rDiv, {}});
        if (!tree.empty()) tree.back().lines.push_back(ResultLine(e, columns, locale));
        previous = e.rDiv;
    }
    return tree;
}
