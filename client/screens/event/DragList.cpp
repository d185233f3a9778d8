/*
 * Turns rows into the text lines of the lists and reads a round number back out of a chooser item.
 * The functions keep no state and touch no controls, so the result depends on the arguments alone.
 */
#include "client/screens/event/DragList.h"

#include <cstddef>
#include <stdexcept>

std::vector<std::string> ComingLines(const std::vector<ComingPair>& pairs) {
    if (pairs.empty()) return {"No one has register yet!"};
    std::vector<std::string> lines;
    lines.reserve(pairs.size());
    for (const ComingPair& p : pairs) lines.push_back("  " + p.name + "  " + p.city);
    return lines;
}

// The number must come first, followed by a blank, because RoundNumberOf and CheckSelection cut
// the item there.
std::string RoundItemText(const RoundItem& item) {
    return std::to_string(item.round) + " " + item.name;
}

int32_t RoundNumberOf(const std::string& itemText) {
    const std::string number = itemText.substr(0, itemText.find(' '));
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(number, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole piece must be digits with at most a sign: "7a" converts to 7 but uses one of two
    // characters, so it is refused. A number too large for int ends here too.
    if (used == 0 || used != number.size())
        throw std::invalid_argument("'" + number + "' is not a valid integer value");
    return value;
}

std::vector<std::string> DrawLines(const std::vector<RoundEntry>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const RoundEntry& e : entries)
        lines.push_back(std::string(e.rDrag ? " X " : "    ") + std::to_string(e.rDraw) + "  " +
                        e.rName + " / " + e.horse);
    return lines;
}

std::string GetDragLabel(int j) {
    // Integer division gives five rows one number: j = 5 to 9 gives 3, "3rd". The teens keep "th":
    // j = 45 gives "11th", while j = 95 gives "21st".
    const int n = j / 5 + 2;
    const char* suffix = "th";
    if (n % 100 < 11 || n % 100 > 13) {
        switch (n % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(n) + suffix + " Drag";
}

// With drawOrder set, draws 1 to 10, breaks at 1 and 5 and tPos 3, draws 3 and 4 are the current
// drag, 5 to 9 warm up, and 10 follows under "3rd Drag".
std::vector<std::string> DragLines(const std::vector<RoundEntry>& entries, bool drawOrder,
                                   int32_t tPos) {
    const auto line = [drawOrder](const RoundEntry& e) {
        return "  " + std::to_string(drawOrder ? e.rDraw : e.run) + "  " + e.rName + " / " +
               e.horse;
    };
    std::vector<std::string> lines{"  ---------Current Drag---------"};
    std::size_t at = 0;
    int added = 0;
    for (; at < entries.size(); ++at) {
        const RoundEntry& e = entries[at];
        if ((drawOrder ? e.rDraw : e.run) < tPos) continue;
        // The count lets the row at tPos open a drag itself without ending the group while it is
        // still empty.
        if (e.rDrag && added > 0) break;  // this entry opens the next drag
        lines.push_back(line(e));
        ++added;
    }
    // No later break was found, so there is no warming-up part; if every position lies below tPos,
    // the heading stands alone.
    if (at == entries.size()) return lines;
    lines.push_back("  ---------Warming Up---------");
    for (std::size_t j = 0; at + j < entries.size(); ++j) {
        if (j > 0 && j % 5 == 0) lines.push_back(GetDragLabel(static_cast<int>(j)));
        lines.push_back(line(entries[at + j]));
    }
    return lines;
}
