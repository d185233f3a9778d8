/*
 * Builds the standings of the current round: timed ones as a tree of divisions, games and judged
 * ones by refreshing AppObj's data. TimedStandings compares a mark stored on the tree with the
 * round's key and change count, and reads and rebuilds only when they differ. BuildTimedStandings
 * does the ranking without touching any widget. Each refresh ends by processing pending events,
 * which can start another one, so callers go through RunStandingsRefresh to have the nested call
 * skipped.
 */
#include "client/screens/event/StandingsBuilders.h"

#include "client/core/AppUnits.h"
#include "client/screens/kit/DatasetGrid.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVariant>

#include <array>

namespace {

constexpr std::array<const char*, 6> kDivisionTexts{"1D", "2D", "3D", "4D", "5D", "6D"};
// It follows the six division indexes 0 to 5, so the counters need seven places.
constexpr int kNoTimeDivision = 6;  // index of "NT" among the counters
// State is kept as properties on the widget itself, so each tree passed in remembers its own
// round.
constexpr const char* kBuiltRoundProperty = "standingsRound";
// The round and its change count the tree was last built from.
constexpr const char* kBuiltChangesProperty = "standingsChanges";

// Times carry the regional decimal separator but no thousands separator.
QLocale PlainNumbers(const QLocale& locale) {
    QLocale plain(locale);
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain;
}

QString CurrentRoundKey() {
    return QString::fromStdString(AppObj->EClass) + '\n' + QString::number(AppObj->ERound);
}

// Keeps the tree from repainting until the end of the refresh, then shows it fully expanded.
class SuspendedTree {
public:
    explicit SuspendedTree(QTreeWidget& tree) : tree_(tree) {
        tree_.setVisible(true);
        tree_.setUpdatesEnabled(false);
    }
    // Runs on every exit from the scope, also when a read throws, so the tree is not left frozen.
    // It also opens again any division the user had collapsed, even when nothing was rebuilt.
    ~SuspendedTree() {
        tree_.setUpdatesEnabled(true);
        tree_.expandAll();
    }

private:
    QTreeWidget& tree_;
};

void FillTree(QTreeWidget& tree, const TimedStandingsTree& built) {
    const bool sameRound = tree.property(kBuiltRoundProperty).toString() == CurrentRoundKey();
    // Taken before clear(), which empties the list and sends the scroll bar back to its start.
    const int scroll = tree.verticalScrollBar()->value();
    tree.clear();
    if (built.noDivisions) {
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{kNoStandingsText}));
    } else {
        // Built apart and handed over in one go: the view lays out once, not once per line.
        QList<QTreeWidgetItem*> headings;
        for (const StandingsDivision& division : built.divisions) {
            auto* heading =
                new QTreeWidgetItem(QStringList{QString::fromStdString(division.heading)});
            QList<QTreeWidgetItem*> lines;
            lines.reserve(static_cast<qsizetype>(division.lines.size()));
            for (const std::string& line : division.lines)
                lines.push_back(new QTreeWidgetItem(QStringList{QString::fromStdString(line)}));
            heading->addChildren(lines);
            headings.push_back(heading);
        }
        tree.addTopLevelItems(headings);
    }
    tree.setProperty(kBuiltRoundProperty, CurrentRoundKey());
    // The scroll bar limits a value to its current range. The new items must therefore be expanded
    // and laid out before the old position is set, or it would be cut to the range of the
    // collapsed headings.
    if (sameRound) {
        tree.expandAll();
        tree.doItemsLayout();
        tree.verticalScrollBar()->setValue(scroll);
    }
}

// The tree holds one line only, no heading and nothing to choose.
void FillTreeWithLine(QTreeWidget& tree, const char* text) {
    tree.clear();
    auto* item = new QTreeWidgetItem(QStringList{QString(text)});
    item->setFlags(Qt::ItemIsEnabled);
    tree.addTopLevelItem(item);
    // The round is recorded here too, so that when its first times arrive FillTree treats it as
    // the same round.
    tree.setProperty(kBuiltRoundProperty, CurrentRoundKey());
}

void LetPendingMessagesThrough() {
    QCoreApplication::processEvents();
}

bool refreshRunning = false;

}  // namespace

// Relies on rows sorted by rising vTime, all above 0: the first row supplies the fastest time, and
// ties are found by comparing neighbours.
TimedStandingsTree BuildTimedStandings(const DivisionFormat& format,
                                       const std::vector<RoundEntry>& rows, const QLocale& locale) {
    TimedStandingsTree result;
    bool anyDivision = false;
    for (double d : format.d) anyDivision = anyDivision || d > 0;
    if (!anyDivision) {
        result.noDivisions = true;
        return result;
    }
    if (rows.empty()) return result;

    // With a fastest time of 15.0 and offsets 0.5, 1.0 and then none, the lines are 15.5, 16.0 and
    // 900. A time of 15.2 falls in 1D, exactly 15.5 in 2D, 17.0 in 3D, and 900 or more in NT.
    const double fastest = rows.front().vTime;
    std::array<double, 6> line{};
    for (size_t k = 0; k < 6; ++k)
        line[k] = format.dt[k] > 0 ? fastest + format.dt[k] : kNoDivisionLine;

    const QLocale numbers = PlainNumbers(locale);
    std::array<int, 7> counter{1, 1, 1, 1, 1, 1, 1};
    double previousTime = 0;
    int previousPlace = 0;
    std::string previousDivision;
    for (const RoundEntry& row : rows) {
        const double t = row.vTime;
        int division = kNoTimeDivision;
        for (int k = 0; k < 6; ++k) {
            if (t < line[static_cast<size_t>(k)]) {
                division = k;
                break;
            }
        }
        const std::string text =
            division == kNoTimeDivision ? "NT" : kDivisionTexts[static_cast<size_t>(division)];
        int& count = counter[static_cast<size_t>(division)];
        // Times 15.1, 15.1, 15.3 in one division get places 1, 1, 3, because the counter also
        // moves on for a tie. Equal times fall in the same division, so the previous place is from
        // the right counter. The starting time of 0 matches no row, as times are above 0.
        const int place = t == previousTime ? previousPlace : count;
        previousPlace = place;
        ++count;
        previousTime = t;
        // The first row always differs from the empty start value, so back() below has a heading
        // to return. Rising times never return to an earlier division, so each one gets a single
        // heading.
        if (text != previousDivision) result.divisions.push_back({text, {}});
        // Ranking goes by vTime, while the line prints rTime.
        result.divisions.back().lines.push_back(std::to_string(place) + "    " + row.rName +
                                                " \\ " + row.horse + " - " +
                                                numbers.toString(row.rTime, 'f', 3).toStdString());
        previousDivision = text;
    }
    return result;
}

// One statement when the round has not changed since the tree was built from it (its change
// count); else four: the count, the round, its timed entries, its format.
void TimedStandings(QTreeWidget& tree) {
    {
        SuspendedTree suspended(tree);
        // Read before the entries: if a change lands between the two reads, the mark keeps the
        // older count and the next refresh rebuilds.
        const int64_t changes = AppObj->RoundChanges();
        const QString mark =
            QString::fromStdString(AppObj->StandingsRoundKey()) + '\n' + QString::number(changes);
        if (tree.property(kBuiltChangesProperty).toString() != mark) {
            // Cleared until the rebuild is complete. If a read below throws, no mark remains, and
            // the next call cannot take the unfinished tree for a current one.
            tree.setProperty(kBuiltChangesProperty, QVariant());
            const RoundFacts round = AppObj->GetRoundFacts();
            const std::vector<RoundEntry> rows =
                round.found ? AppObj->TimedStandingsEntries() : std::vector<RoundEntry>{};
            // The format is asked for only when there are entries to rank; a missing one is told
            // apart from an empty round below.
            const std::optional<DivisionFormat> format =
                rows.empty() ? std::nullopt : AppObj->GetDivisionFormat(round.eFormat);
            if (rows.empty())
                FillTreeWithLine(tree, kNoRoundStandingsText);
            else if (!format)
                FillTreeWithLine(tree, kNoStandingsText);
            else
                FillTree(tree, BuildTimedStandings(*format, rows));
            tree.setProperty(kBuiltChangesProperty, mark);
        }
    }
    LetPendingMessagesThrough();
}

void GamesStandings() {
    AppObj->RefreshGamesStandings();
    LetPendingMessagesThrough();
}

void JudgedStandings() {
    AppObj->RefreshJudgedStandings();
    LetPendingMessagesThrough();
}

bool RunStandingsRefresh(const std::function<void()>& refresh) {
    // The flag is shared by all standings views, so a timed refresh also holds off a games or
    // judged one started from its event processing. The skipped call is not queued.
    if (refreshRunning) return false;
    refreshRunning = true;
    // The destructor clears the flag even if refresh throws; otherwise every later refresh would
    // be skipped.
    struct Reset {
        ~Reset() { refreshRunning = false; }
    } reset;
    refresh();
    return true;
}

void SayWhenTheRoundHasNone(TDatasetGrid& grid) {
    grid.SetEmptyNote(kNoRoundStandingsText);
}

std::vector<GridColumn> StandingsGamesColumns() {
    return {
        {"PLACE", "PLACE", 50, true}, {"RNAME", "NAME", 130, false}, {"RANK", "RANK", 50, true},
        {"SEED", "SEED", 50, true},   {"WINS", "WINS", 50, true},    {"LOSSES", "LOSSES", 60, true},
        {"GTIES", "TIES", 50, true},  {"RF", "RF", 50, true},        {"RA", "RA", 50, true}};
}

std::vector<GridColumn> StandingsJudgedColumns() {
    return {{"RNAME", "NAME", 125, false},
            {"SEED", "SEED", 50, true},
            {"RTIME", "SCORE", 100, true, 3}};
}
