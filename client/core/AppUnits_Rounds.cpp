// The current event's race classes, their rounds and the entries of one round, for the draw,
// drag, standings and results screens.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/core/SharedRequery.h"
#include "client/core/StandingsStatements.h"
#include "platform/db/Dataset.h"

using platform::db::Dataset;

namespace {

// Reads the current event's data through parameterised queries on DoruMod->Corvella, keyed by the
// fields held in TAppObj. The reading methods open a local Dataset, copy its rows into plain
// structs and return them by value, so their results do not depend on an open query. The two
// standings refreshes instead refill datasets held by DoruMod, and skip the work while the round
// and its change count are unmoved. Each query goes through SetSQL, binding and Open in that
// order, and the condition text chosen must be matched by the bind function that fills its
// placeholders.
constexpr const char* kEventCondition =
    " where ProducerID = :ProducerID and Association = :Association and Event = :Event";
// The column is Round but its placeholder is :ERound, the name BindRoundKey fills.
constexpr const char* kRoundCondition =
    " where ProducerID = :ProducerID and Association = :Association and Event = :Event"
    " and EClass = :EClass and Round = :ERound";

void BindRoundKey(Dataset& q, const TAppObj& app) {
    BindEventKey(q, app);
    q.ParamByName("EClass").SetString(app.EClass);
    q.ParamByName("ERound").SetInteger(app.ERound);
}

// Gives the tail that RoundEntries appends straight after kRoundCondition. That is why each text
// starts with a space and why two of them can open with "and" to narrow the rows before sorting.
const char* OrderOf(EntryOrder order) {
    switch (order) {
        case EntryOrder::Draw:
            return " order by DGroup, RDraw, RName";
        case EntryOrder::ByDrawNumber:
            return " order by RDraw";
        case EntryOrder::ByRun:
            return " order by Run";
        // With :VTime bound to 0, rows without a positive time drop out: times 0, 17.2 and 16.9
        // give 16.9, 17.2.
        case EntryOrder::ByTime:
            return " and VTime > :VTime order by VTime";
        case EntryOrder::ByResult:
            return " and VTime > :VTime order by RDiv, Place, VTime";
    }
    // A value that matches no case adds no ordering, so the rows come in whatever sequence the
    // database returns.
    return "";
}

// Copies the row the cursor stands on and leaves the cursor alone; the caller does the stepping.
// Every column named here must be in the result, which RoundEntries ensures with "select *".
RoundEntry EntryOf(Dataset& q) {
    RoundEntry e;
    e.rName = q.FieldByName("RNAME").AsString();
    e.horse = q.FieldByName("HORSE").AsString();
    e.dGroup = q.FieldByName("DGROUP").AsInteger();
    e.rDraw = q.FieldByName("RDRAW").AsInteger();
    e.run = q.FieldByName("RUN").AsInteger();
    e.rDrag = q.FieldByName("RDRAG").AsBoolean();
    e.vTime = q.FieldByName("VTIME").AsFloat();
    e.rTime = q.FieldByName("RTIME").AsFloat();
    e.rDiv = q.FieldByName("RDIV").AsString();
    e.place = q.FieldByName("PLACE").AsInteger();
    e.rMoney = q.FieldByName("RMONEY").AsFloat();
    return e;
}

}  // namespace

std::vector<std::string> TAppObj::RaceClasses() const {
    Dataset q(DoruMod->Corvella);
    // The first piece is made a std::string because two plain character pointers cannot be joined
    // with +.
    q.SetSQL(std::string("select EClass from wClasses") + kEventCondition +
             " and Race = true order by EOrder");
    BindEventKey(q, *this);
    q.Open();
    std::vector<std::string> classes;
    for (q.First(); !q.Eof(); q.Next()) classes.push_back(q.FieldByName("ECLASS").AsString());
    return classes;
}

// The class comes from the argument, not from the object's own EClass, so the rounds of another
// class can be listed without changing the current selection. No round is bound, as this statement
// has no :ERound.
std::vector<RoundItem> TAppObj::ClassRounds(const std::string& EClass_) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(std::string("select Round, RName from wClassesDet") + kEventCondition +
             " and EClass = :EClass order by Round");
    BindEventKey(q, *this);
    q.ParamByName("EClass").SetString(EClass_);
    q.Open();
    std::vector<RoundItem> rounds;
    for (q.First(); !q.Eof(); q.Next())
        rounds.push_back({q.FieldByName("ROUND").AsInteger(), q.FieldByName("RNAME").AsString()});
    return rounds;
}

std::vector<ComingPair> TAppObj::WhosComing() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select RName, City from WHOS_COMING(:ProducerID, :Association, :Event) order by RName");
    BindEventKey(q, *this);
    q.Open();
    std::vector<ComingPair> pairs;
    // Columns are read by position, so 0 and 1 must stay in step with RName and City in the select
    // list.
    for (q.First(); !q.Eof(); q.Next())
        pairs.push_back({q.FieldAt(0).AsString(), q.FieldAt(1).AsString()});
    return pairs;
}

RoundFacts TAppObj::GetRoundFacts() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(std::string("select RDraw, TPos, EFormat from wClassesDet") + kRoundCondition);
    BindRoundKey(q, *this);
    q.Open();
    RoundFacts facts;
    // With no matching row the facts go back untouched; found is set only once a row exists, so
    // callers can tell a missing round from one with zero values.
    if (q.IsEmpty()) return facts;
    facts.found = true;
    facts.drawOrder = q.FieldByName("RDRAW").AsBoolean();
    facts.tPos = q.FieldByName("TPOS").AsInteger();
    facts.eFormat = q.FieldByName("EFORMAT").AsString();
    return facts;
}

std::vector<RoundEntry> TAppObj::RoundEntries(EntryOrder order) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(std::string("select * from wRiders") + kRoundCondition + OrderOf(order));
    BindRoundKey(q, *this);
    // Only these two orders put :VTime into the statement, so this test must change together with
    // OrderOf.
    if (order == EntryOrder::ByTime || order == EntryOrder::ByResult)
        q.ParamByName("VTime").SetFloat(0);
    q.Open();
    std::vector<RoundEntry> entries;
    // This only sets the capacity; the loop below ends at Eof, not at this count.
    entries.reserve(static_cast<size_t>(q.RecordCount()));
    for (q.First(); !q.Eof(); q.Next()) entries.push_back(EntryOf(q));
    return entries;
}

// Formats are looked up by producer and association without an event, so the two keys are bound
// here directly instead of through BindEventKey. No matching row gives nullopt.
std::optional<DivisionFormat> TAppObj::GetDivisionFormat(const std::string& EFormat) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select * from wFormats where ProducerID = :ProducerID and Association = :Association"
        " and EFormat = :EFormat");
    q.ParamByName("ProducerID").SetInteger(ProducerID);
    q.ParamByName("Association").SetString(Association);
    q.ParamByName("EFormat").SetString(EFormat);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    DivisionFormat format;
    for (size_t k = 0; k < 6; ++k) {
        // Column names count from 1 while the arrays count from 0: k = 0 reads D1 and D1T, k = 5
        // reads D6 and D6T.
        const std::string n = std::to_string(k + 1);
        format.d[k] = q.FieldByName("D" + n).AsFloat();
        format.dt[k] = q.FieldByName("D" + n + "T").AsFloat();
    }
    return format;
}

void TAppObj::RefreshGamesStandings() {
    // The dataset and its mark go together: the mark describes what this dataset holds, so the
    // games and judged standings each keep their own.
    RefreshStandingsDataset(DoruMod->GamesStandings, DoruMod->GamesStandingsMark,
                            kGamesStandingsSql);
}

void TAppObj::RefreshJudgedStandings() {
    RefreshStandingsDataset(DoruMod->JudgedStandings, DoruMod->JudgedStandingsMark,
                            kJudgedStandingsSql);
}

// The count is read before the rows: a change committed after the count shows at the next refresh.
void TAppObj::RefreshStandingsDataset(Dataset& standings, RoundChangeMark& mark,
                                      const char* sql) const {
    const std::string round = StandingsRoundKey();
    const int64_t changes = RoundChanges();
    // A closed dataset is refilled even when the mark still matches, since it has no rows to show.
    if (standings.Active() && !mark.Moved(round, changes)) return;
    // Dropped before the requery and set again only after it succeeds, so a requery that throws
    // does not leave a mark claiming the rows are current.
    mark.Forget();
    Requery(standings, sql, [this](Dataset& d) { BindRoundKey(d, *this); });
    mark.Built(round, changes);
}

// The line breaks keep neighbouring values apart. Without them class "Open1" in round 2 and class
// "Open" in round 12 would both end in "Open12", and a change of round could go unnoticed.
std::string TAppObj::StandingsRoundKey() const {
    return std::to_string(ProducerID) + '\n' + Association + '\n' + std::to_string(Event) + '\n' +
           EClass + '\n' + std::to_string(ERound);
}

int64_t TAppObj::RoundChanges() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(kRoundChangesSql);
    BindRoundKey(q, *this);
    q.Open();
    return q.FieldAt(0).AsLargeInt();
}

// Fills only the name, horse and two times; the other RoundEntry members keep their initial values
// and carry no meaning here. The query runs on every call, without a change mark.
std::vector<RoundEntry> TAppObj::TimedStandingsEntries() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(kTimedStandingsSql);
    BindRoundKey(q, *this);
    q.Open();
    std::vector<RoundEntry> entries;
    entries.reserve(static_cast<size_t>(q.RecordCount()));
    for (q.First(); !q.Eof(); q.Next()) {
        RoundEntry e;
        e.rName = q.FieldByName("RNAME").AsString();
        e.horse = q.FieldByName("HORSE").AsString();
        e.vTime = q.FieldByName("VTIME").AsFloat();
        e.rTime = q.FieldByName("RTIME").AsFloat();
        entries.push_back(std::move(e));
    }
    return entries;
}
