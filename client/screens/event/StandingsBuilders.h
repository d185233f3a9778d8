#pragma once
// The standings of the current class round (AppObj's EClass and ERound) in the event's three
// modes: timed into a tree of divisions, games and judged into the data module's shared
// datasets, which grids show. Used by the standings screen and the live screen's panel.

#include "client/core/RoundRows.h"

#include <QLocale>

#include <functional>
#include <string>
#include <vector>

class QTreeWidget;
class TDatasetGrid;
struct GridColumn;

inline constexpr const char* kNoStandingsText = "There are no standings to report!";
// The line every standings view shows in its list's place for a round that has none yet (no
// rider with a time, no game, no score).
inline constexpr const char* kNoRoundStandingsText = "This round has no standings yet.";
// The line of a division without a time offset of its own, in the unit of the times.
inline constexpr double kNoDivisionLine = 900;

struct StandingsDivision {
    std::string heading;  // "1D" ... "6D", "NT"
    std::vector<std::string> lines;
};

struct TimedStandingsTree {
    bool noDivisions = false;                  // the format uses none of D1 to D6
    std::vector<StandingsDivision> divisions;  // in the order they first occur
};

// Ranks rows already ordered by time (fastest first, all above 0) into divisions: division k's
// line is the fastest time plus its offset (or 900 without one); a time strictly below a line
// falls in the first such division, else in "NT". Places count per division; equal times share
// a place. Times show three decimals with the locale's decimal separator.
TimedStandingsTree BuildTimedStandings(const DivisionFormat& format,
                                       const std::vector<RoundEntry>& rows,
                                       const QLocale& locale = QLocale());

// Rebuilds the tree for the current round. A round without a row or without timed entries shows
// the one line kNoRoundStandingsText, one without a format kNoStandingsText: nothing of the round
// shown before stays. Rebuilding the same round keeps the scroll position.
// Each reads the round's change count first and reads nothing more while it has not moved since
// that view was built from the same round.
void TimedStandings(QTreeWidget& tree);
void GamesStandings();
void JudgedStandings();

// Runs a refresh unless one is running already (a refresh lets pending messages through, which
// may hold another click or tick); false when it was skipped.
bool RunStandingsRefresh(const std::function<void()>& refresh);

// The games and judged grids say kNoRoundStandingsText while their round has no row.
void SayWhenTheRoundHasNone(TDatasetGrid& grid);

// The columns of the games and judged grids, the same wherever standings show.
std::vector<GridColumn> StandingsGamesColumns();
std::vector<GridColumn> StandingsJudgedColumns();
