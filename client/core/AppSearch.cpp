// The event search: the account's search profile decides the statement (EventSearch), the
// shared dataset wEvents holds the result.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventSearch.h"

namespace {

// Gathers the search profile into plain values, so that building the statement needs no access to
// the context object. The producer flag and the typed text come from the caller, as they are not
// part of the profile.
EventSearchInputs ProfileInputs(const TAppObj& app, bool producer, const std::string& lookupText) {
    EventSearchInputs in;
    in.producer = producer;
    in.lookupText = lookupText;
    in.useCategory = app.Use_Category;
    in.category = app.ECategory;
    in.type = app.EType;
    in.useLocation = app.Use_Location;
    in.city = app.ECity;
    in.state = app.EState;
    in.useAssociation = app.Use_Association;
    in.association = app.EAssociation;
    return in;
}

void RunSearch(const EventSearchInputs& inputs) {
    if (!DoruMod->CVConnected) return;  // the previous result stays
    const EventSearchStatement statement = BuildEventSearch(inputs);
    platform::db::Dataset& events = DoruMod->wEvents;
    // The order matters: the old result is closed before its statement is replaced, and the
    // parameters are filled only once the text that names them is set.
    events.Close();
    events.SetSQL(statement.sql);
    for (const auto& [name, value] : statement.params) events.ParamByName(name).SetValue(value);
    events.Prepare();
    events.Open();
    events.First();
}

} // namespace

void TAppObj::ShowEvents(const std::string& EventLookupText) { RunSearch(ProfileInputs(*this, false, EventLookupText)); }

// Differs from ShowEvents only in the producer flag and replaces the same shared result.
void TAppObj::ShowTestEvents(const std::string& EventLookupText) {
    RunSearch(ProfileInputs(*this, true, EventLookupText));
}
