/*
 * Turns the facts of one event into yes-or-no answers, without touching rows or widgets.
 */
#include "client/screens/event/EventHubRules.h"

// For 10 to 12 May, the 9th and the 13th give false.
bool RunsOn(platform::db::Date bDate, platform::db::Date eDate, platform::db::Date day) {
    return bDate <= day && day <= eDate;
}

OfferedPanels PanelsFor(const EventHubFacts& facts, platform::db::Date today) {
    OfferedPanels p;
    p.registration = facts.takeRegs;
    p.standings = facts.standings;
    p.draws = facts.draws;
    p.liveStreams = RunsOn(facts.bDate, facts.eDate, today);
    p.results = facts.results;
    p.drags = facts.drags;
    p.archives = facts.hasArchives;
    return p;
}
