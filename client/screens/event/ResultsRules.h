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

// One heading per division in the entries' order, each with its lines. Entries with an empty
// division before the first heading have no heading and are left out.
std::vector<ResultsHeading> BuildResults(const std::vector<RoundEntry>& entries, const QLocale& locale);

// "$ 150  " + base line with money, fifteen blanks + base line without; the base line is
// "  <place>  <name> \ <horse> - <time with three decimals>".
std::string ResultLine(const RoundEntry& entry, const QLocale& locale);
