#include "client/screens/event/ResultsRules.h"

std::string ResultLine(const RoundEntry& e, const QLocale& regional) {
    QLocale locale = regional;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const std::string base = "  " + std::to_string(e.place) + "  " + e.rName + " \\ " + e.horse + " - " +
                             locale.toString(e.rTime, 'f', 3).toStdString();
    if (e.rMoney > 0) {
        // The shortest text that reads back as the same amount: 150, 150.5.
        return "$ " + locale.toString(e.rMoney, 'f', QLocale::FloatingPointShortest).toStdString() + "  " + base;
    }
    return std::string(15, ' ') + base;
}

std::vector<ResultsHeading> BuildResults(const std::vector<RoundEntry>& entries, const QLocale& locale) {
    std::vector<ResultsHeading> tree;
    std::string previous;
    for (const RoundEntry& e : entries) {
        if (e.rDiv != previous) tree.push_back({e.rDiv, {}});
        if (!tree.empty()) tree.back().lines.push_back(ResultLine(e, locale));
        previous = e.rDiv;
    }
    return tree;
}
