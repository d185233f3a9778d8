// The account's own events: the row being edited in DoruMod->wMyEvent, its type list, saving,
// its join list and deleting it.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/MyEventRules.h"
#include "client/core/SharedRequery.h"

#include <algorithm>
#include <stdexcept>

using platform::db::Dataset;
using platform::db::DatasetState;

namespace {

// The current ProducerID, Association and Event identify the own event throughout, so they must be
// set before any method that opens, checks or deletes it or handles its joins.
void BindEventKey(Dataset& d, const TAppObj& app) {
    d.ParamByName("ProducerID").SetInteger(app.ProducerID);
    d.ParamByName("Association").SetString(app.Association);
    d.ParamByName("Event").SetInteger(app.Event);
}

// A changed row and a newly inserted one both count; in any other state TakeMyEventDates and
// PostMyEvent return without doing anything.
bool Editing(const Dataset& d) {
    return d.State() == DatasetState::Edit || d.State() == DatasetState::Insert;
}

// Keeps an empty field apart from a zero one, so the rules can tell them apart: a null PAYALLAMT
// becomes nullopt, a stored 0 becomes an amount of 0. T follows from the reader passed in, such as
// AsDate.
template <class T>
std::optional<T> Optional(platform::db::Field f, T (platform::db::Field::*read)() const) {
    if (f.IsNull()) return std::nullopt;
    return (f.*read)();
}

}  // namespace

// Loads the row that TakeMyEventDates and PostMyEvent work on. Both return silently while wMyEvent
// is closed, so this has to come first.
void TAppObj::OpenMyEvent() {
    Requery(DoruMod->wMyEvent,
            "select * from wEvents where ProducerID = :ProducerID and Association = :Association "
            "and Event = :Event",
            [this](Dataset& d) { BindEventKey(d, *this); });
}

std::vector<std::string> TAppObj::MyEventTypes() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select distinct App from wApps order by App");
    q.Open();
    std::vector<std::string> types;
    for (; !q.Eof(); q.Next()) types.push_back(q.FieldByName("App").AsString());
    return types;
}

std::string TAppObj::MyEventBannerFor(const std::string& eventType) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select AppImage from wApps where App = :EType");
    q.ParamByName("EType").SetString(eventType);
    q.Open();
    // Anything but exactly one matching row gives an empty string, which PostMyEvent takes as no
    // banner to offer.
    return q.RecordCount() == 1 ? q.FieldByName("AppImage").AsString() : std::string();
}

namespace {

// What the controls still hold goes into the row before it is read.
MyEventInput TakeMyEventInput(Dataset& row) {
    row.Notify(platform::db::DataChange::UpdateRecord);
    MyEventInput input;
    input.EName = row.FieldByName("ENAME").AsString();
    input.PayAllAmt = Optional(row.FieldByName("PAYALLAMT"), &platform::db::Field::AsCurrency);
    input.BDate = Optional(row.FieldByName("BDATE"), &platform::db::Field::AsDate);
    input.EDate = Optional(row.FieldByName("EDATE"), &platform::db::Field::AsDate);
    input.BTime = Optional(row.FieldByName("BTIME"), &platform::db::Field::AsTime);
    input.ETime = Optional(row.FieldByName("ETIME"), &platform::db::Field::AsTime);
    return input;
}

}  // namespace

// Checks the dates alone and posts nothing, so the row stays in editing. An empty refusal means
// the dates are accepted; otherwise its text reaches the caller as the exception's message.
void TAppObj::TakeMyEventDates() {
    Dataset& row = DoruMod->wMyEvent;
    if (!row.Active() || !Editing(row)) return;
    const std::string refusal = MyEventDatesRefusal(TakeMyEventInput(row));
    if (!refusal.empty()) throw std::runtime_error(refusal);
}

void TAppObj::PostMyEvent(bool takeTypeBanner) {
    Dataset& row = DoruMod->wMyEvent;
    if (!row.Active() || !Editing(row)) return;
    // The check runs before any field is filled in below, so a refused event stays in editing with
    // what the user entered.
    const std::string refusal = MyEventRefusal(TakeMyEventInput(row));
    if (!refusal.empty()) throw std::runtime_error(refusal);

    // Only an empty BANNER_URL is filled, so a banner the user chose is never replaced.
    if (takeTypeBanner && row.FieldByName("BANNER_URL").AsString().empty()) {
        const std::string banner = MyEventBannerFor(row.FieldByName("ETYPE").AsString());
        if (!banner.empty()) row.FieldByName("BANNER_URL").SetString(banner);
    }
    // A charging event sells its pass, so the pay-to-watch screen has something to sell.
    row.FieldByName("PAYALL").SetBoolean(row.FieldByName("PAYWATCH").AsBoolean());
    // Posting ends the editing state, so every field change has to come before it.
    row.Post();
}

// Asks the database rather than wMyEvent, which may hold a new row that has not been posted.
bool TAppObj::MyEventStored() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select count(*) from wEvents where ProducerID = :ProducerID and Association = "
        ":Association "
        "and Event = :Event");
    BindEventKey(q, *this);
    q.Open();
    return q.FieldAt(0).AsLargeInt() > 0;
}

std::vector<std::string> TAppObj::MyEventJoins() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select EMail from vJoins where ProducerID = :ProducerID and Association = :Association "
        "and Event = :Event");
    BindEventKey(q, *this);
    q.Open();
    std::vector<std::string> emails;
    for (; !q.Eof(); q.Next()) emails.push_back(q.FieldByName("EMail").AsString());
    return emails;
}

// Brings the stored joins in line with EMails by their difference. The first pass deletes stored
// addresses that are not listed and gathers the rest in kept; the second inserts what kept lacks.
// With a and b stored and b, c, c listed, a is deleted, b stays untouched and c is inserted once.
// An empty list removes all joins.
void TAppObj::SaveMyEventJoins(const std::vector<std::string>& EMails) const {
    const auto listed = [&EMails](const std::string& email) {
        return std::any_of(EMails.begin(), EMails.end(),
                           [&](const std::string& e) { return SameJoinAddress(e, email); });
    };
    platform::db::Connection& db = DoruMod->Corvella;
    db.StartTransaction();
    try {
        Dataset stored(db);
        stored.SetSQL(
            "select EMail from vJoins where ProducerID = :ProducerID and Association = "
            ":Association and Event = :Event");
        BindEventKey(stored, *this);
        stored.Open();
        std::vector<std::string> kept;
        for (; !stored.Eof(); stored.Next()) {
            const std::string email = stored.FieldByName("EMail").AsString();
            if (listed(email)) {
                kept.push_back(email);
                continue;
            }
            Dataset gone(db);
            gone.SetSQL(
                "delete from vJoins where ProducerID = :ProducerID and Association = "
                ":Association and Event = :Event and EMail = :EMail");
            BindEventKey(gone, *this);
            // Binds the address exactly as stored, so the SQL comparison finds the row however
            // SameJoinAddress matches spellings.
            gone.ParamByName("EMail").SetString(email);
            gone.ExecSQL();
        }
        for (const std::string& email : EMails) {
            const bool known = std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
                return SameJoinAddress(k, email);
            });
            if (known) continue;  // stored already, or a repeat of the list
            // Added before the insert so that a later repeat in EMails is recognised as known.
            kept.push_back(email);
            Dataset ins(db);
            ins.SetSQL(
                "insert into vJoins (ProducerID, Association, Event, EMail) values (:ProducerID, "
                ":Association, :Event, :EMail)");
            BindEventKey(ins, *this);
            ins.ParamByName("EMail").SetString(email);
            ins.ExecSQL();
        }
        db.Commit();
    } catch (...) {
        // Undoes both passes, so a failure halfway leaves the joins as they were; the rethrow
        // tells the caller that nothing was saved.
        db.Rollback();
        throw;
    }
}

// The event and its joins together, so that a later event given the same number starts
// without them. Only own events: a producer's real events carry registrations and invoices.
void TAppObj::DeleteMyEvent() {
    // Comes before anything is closed or deleted, so a refused call changes nothing. ME is the
    // association JoinBroadcast gives to own streams.
    if (Association != "ME") throw std::runtime_error("Only your own events can be deleted here.");
    // The shared dataset lets go of the row before it disappears. It stays closed even when the
    // delete fails, until OpenMyEvent runs again.
    DoruMod->wMyEvent.Close();
    platform::db::Connection& db = DoruMod->Corvella;
    db.StartTransaction();
    try {
        // Both statements name the same three parameters, so one binding serves each pass. The
        // joins go before the event they refer to.
        for (const char* sql :
             {"delete from vJoins where ProducerID = :ProducerID and Association = :Association "
              "and Event = :Event",
              "delete from wEvents where ProducerID = :ProducerID and Association = :Association "
              "and Event = :Event"}) {
            Dataset q(db);
            q.SetSQL(sql);
            BindEventKey(q, *this);
            q.ExecSQL();
        }
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}
