#pragma once
// What the event hub offers and where its Back goes: plain rules over the current event.

#include "client/screens/NavigationRules.h"
#include "platform/db/Values.h"

#include <string>

struct EventHubFacts {
    bool takeRegs = false;  // the open wEvent row's TakeRegs
    bool standings = false;
    bool draws = false;
    bool drags = false;
    bool results = false;
    platform::db::Date bDate{};
    platform::db::Date eDate{};
    bool hasArchives = false;  // an archived recording of the producer and event number exists
};

// The panels that depend on the event; Who's Coming, Schedule, Producer Info and Policies are
// always offered.
struct OfferedPanels {
    bool registration = false;
    bool standings = false;
    bool draws = false;
    bool liveStreams = false;
    bool results = false;
    bool drags = false;
    bool archives = false;
    bool operator==(const OfferedPanels&) const = default;
};

// The event runs on that day: first and last day included.
bool RunsOn(platform::db::Date bDate, platform::db::Date eDate, platform::db::Date day);

OfferedPanels PanelsFor(const EventHubFacts& facts, platform::db::Date today);
