// The account's favourite events and what the hub asks about the current event (archives,
// pass purchases, schedule).

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/core/SharedRequery.h"

using platform::db::Dataset;

namespace {

// The favourite rows are keyed by the signed-in account and the current event.
constexpr const char* kFavoriteCondition =
    " where CustID = :CustID and ProducerID = :ProducerID and Association = :Association and Event "
    "= :Event";

// Fills all four parameters of kFavoriteCondition. InsertFavorite names its values the same way,
// so the count, the insert and the delete address one and the same key.
void BindFavoriteKey(Dataset& q, const TAppObj& app) {
    BindAccount(q, app);
    BindEventKey(q, app);
}

// The favourites of one account joined to their events, earliest first.
constexpr const char* kFavoritesSql =
    "select e.*, f.REC as FAVREC from vFavorites f join wEvents e on e.ProducerID = f.ProducerID "
    "and e.Association = f.Association and e.Event = f.Event where f.CustID = :CustID "
    "order by e.BDate, f.REC";

}  // namespace

// Zero means the current event is no favourite of this account. The rows themselves are opened and
// counted, so a duplicate raises the result above 1.
int TAppObj::FavoriteRows() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(std::string("select * from vFavorites") + kFavoriteCondition);
    BindFavoriteKey(q, *this);
    q.Open();
    return q.RecordCount();
}

// Adds a row without looking for an existing one; a caller that wants a single row per event asks
// FavoriteRows first.
void TAppObj::InsertFavorite() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "insert into vFavorites (UserName, CustID, ProducerID, Association, Event) "
        "values (:UserName, :CustID, :ProducerID, :Association, :Event)");
    // UserName takes the sign-in address, not RName. It is no part of the key, so counting and
    // deleting ignore it.
    q.ParamByName("UserName").SetString(Email);
    BindFavoriteKey(q, *this);
    q.ExecSQL();
}

// Removes every row of the key, duplicates included. When none matches, the statement simply
// deletes nothing.
void TAppObj::DeleteFavorites() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(std::string("delete from vFavorites") + kFavoriteCondition);
    BindFavoriteKey(q, *this);
    q.ExecSQL();
}

// The inner join drops a favourite whose event row is gone, although FavoriteRows still counts it.
// FAVREC carries the favourite's own REC next to the event's columns.
bool TAppObj::RefreshFavorites() const {
    return RequeryWhenConnected(DoruMod->wFavorites, kFavoritesSql,
                                [this](Dataset& d) { BindAccount(d, *this); });
}

// Archives count for the producer and event number, whatever the association.
bool TAppObj::HasArchivedRecordings() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select count(*) from wArchives where ProducerID = :ProducerID and Event = :Event and "
        "Archived = true");
    // Bound by hand because this statement has no :Association parameter for BindEventKey to fill.
    q.ParamByName("ProducerID").SetInteger(ProducerID);
    q.ParamByName("Event").SetInteger(Event);
    q.Open();
    // An ungrouped count yields one row even when nothing matches, so the field can be read
    // without an IsEmpty check.
    return q.FieldAt(0).AsInteger() > 0;
}

// Counts the lines whatever their invoice or paid state. PayAllPmt calls this again once it holds
// the account's lock, and any result above 0 stops a second purchase.
int64_t TAppObj::PassPurchaseLines() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select count(*) from vJournal where ProducerID = :ProducerID and Association = "
        ":Association and Event = :Event and CustID = :CustID and PayAll = :PayAll");
    BindEventKey(q, *this);
    BindAccount(q, *this);
    q.ParamByName("PayAll").SetBoolean(true);
    q.Open();
    return q.FieldAt(0).AsLargeInt();
}

// The key comes from the arguments, and the current event's own fields stay as they are. What
// changes is the shared wEvents dataset: its previous rows give way to this event, or to an empty
// result when the key is unknown.
void TAppObj::LoadEventRow(int32_t ProducerID_, int32_t Event_,
                           const std::string& Association_) const {
    Requery(
        DoruMod->wEvents,
        "select * from wEvents where ProducerID = :PRODUCERID and Event = :EVENT and Association = "
        ":ASSOCIATION",
        [&](Dataset& events) {
            events.ParamByName("PRODUCERID").SetInteger(ProducerID_);
            events.ParamByName("EVENT").SetInteger(Event_);
            events.ParamByName("ASSOCIATION").SetString(Association_);
        });
}

void TAppObj::RefreshSchedule() const {
    Requery(DoruMod->wSchedule,
            "select * from wSchedule where Event = :EventID and Association = :Association order "
            "by EORDER",
            [this](Dataset& q) {
                q.ParamByName("EventID").SetInteger(Event);
                q.ParamByName("Association").SetString(Association);
            });
}
