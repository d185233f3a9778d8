#pragma once
// The results tree of a class round, built from its placed entries.

#include "client/core/RoundRows.h"

#include <QLocale>

#include <string>
#include <vector>

struct ResultsHeading {
    std::string division;
    std::vector<std::string> lines;
};

inline constexpr const char* kNoResults = "There are no results to report!";

// The widths, in characters, of the columns of the result lines shown together: the tree is shown
// in a fixed-width font, so padding every field to its column lines them all up.
struct ResultsColumns {
    int money = 13;  // "$ <amount>"; a line without money has blanks there
    int place = 0;
    int name = 0;
    int horse = 0;
    int time = 0;
};

ResultsColumns ColumnsFor(const std::vector<RoundEntry>& entries, const QLocale& locale);

// One heading per division in the entries' order, each with its lines, all in the same columns.
// Entries with an empty division before the first heading have no heading and are left out.
std::vector<ResultsHeading> BuildResults(const std::vector<RoundEntry>& entries,
                                         const QLocale& locale);

// "$ 150" or blanks in the money column, two blanks, then the base line
// "  <place>  <name> \ <horse> - <time with three decimals>", each field padded to its column
// (the place and the time to the right).
std::string ResultLine(const RoundEntry& entry, const ResultsColumns& columns,
                       const QLocale& locale);
