#pragma once
// The lines of the who-is-coming, draw and drag lists, built from rows already read.

#include "client/core/RoundRows.h"

#include <string>
#include <vector>

// "  name  city" per pair, or the one line "No one has register yet!".
std::vector<std::string> ComingLines(const std::vector<ComingPair>& pairs);

// The chooser item of a round ("2 Short Go") and the round number read back from an item: the
// text up to the first blank. A text that is not a number throws std::invalid_argument.
std::string RoundItemText(const RoundItem& item);
int32_t RoundNumberOf(const std::string& itemText);

// One line per entry in the order given: " X " before an entry that opens a drag, four blanks
// before every other, then "RDraw  RName / Horse".
std::vector<std::string> DrawLines(const std::vector<RoundEntry>& entries);

// Heading of the drag group that starts at row j after the current drag: "3rd Drag" for j = 5.
std::string GetDragLabel(int j);

// The arena's view of a round whose entries come in running order: the current drag from the
// running position tPos up to the next drag break, then the rest in groups of five ("Warming
// Up", then the 3rd, 4th, ... drag). An entry's position is its RDraw in a draw-order round,
// else its Run.
std::vector<std::string> DragLines(const std::vector<RoundEntry>& entries, bool drawOrder,
                                   int32_t tPos);
