#pragma once
// What the class-round screens read about the current event's classes, rounds and entries.

#include <array>
#include <cstdint>
#include <string>

// A round of a class as its chooser offers it.
struct RoundItem {
    int32_t round = 0;
    std::string name;
};

// One distinct entrant of the event's race classes.
struct ComingPair {
    std::string name;
    std::string city;
};

// One entry (run) of a class round.
struct RoundEntry {
    std::string rName;
    std::string horse;
    int32_t dGroup = 0;
    int32_t rDraw = 0;
    int32_t run = 0;
    bool rDrag = false;
    double vTime = 0;
    double rTime = 0;
    std::string rDiv;  // the division the entry placed in
    int32_t place = 0;
    double rMoney = 0;
};

// The round's own row; a missing row reads as not found, false and 0.
struct RoundFacts {
    bool found = false;
    bool drawOrder = false;  // wClassesDet.RDraw: the round runs in draw order
    int32_t tPos = 0;
    std::string eFormat;
};

// A division format: division k is used when d[k] > 0; dt[k] is how far behind the fastest time
// its line lies (0 or less: no line of its own).
struct DivisionFormat {
    std::array<double, 6> d{};
    std::array<double, 6> dt{};
};

// The orders in which a round's entries are read.
enum class EntryOrder {
    Draw,          // DGroup, RDraw, RName
    ByDrawNumber,  // RDraw
    ByRun,         // Run
    ByTime,        // VTime, only times above 0
    ByResult,      // RDiv, Place, VTime, only times above 0
};
