// The event search: the account's search profile decides the statement (EventSearch), the
// shared dataset wEvents holds the result.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/core/EventSearch.h"
#include "client/core/SharedRequery.h"

namespace {

// Turns the account's search profile into a statement whose rows fill the shared dataset wEvents,
// and serves the choice lists for the profile's fields. ShowEvents and ShowTestEvents differ only
// in the producer flag they hand to ProfileInputs; RunSearch then lets BuildEventSearch write the
// statement and Requery load it. The lists run on local datasets through FirstColumn, so reading
// them leaves the search result alone.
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
    if (!ServiceConnected()) return;  // the previous result stays
    // The binding function below refers to this object, so it must live until Requery returns.
    const EventSearchStatement statement = BuildEventSearch(inputs);
    Requery(DoruMod->wEvents, statement.sql, [&statement](platform::db::Dataset& events) {
        // The parameters vary with the profile, so whatever the builder listed is bound, with no
        // fixed names here.
        for (const auto& [name, value] : statement.params) events.ParamByName(name).SetValue(value);
    });
}

}  // namespace

void TAppObj::ShowEvents(const std::string& EventLookupText) {
    RunSearch(ProfileInputs(*this, false, EventLookupText));
}

void TAppObj::ShowTestEvents(const std::string& EventLookupText) {
    RunSearch(ProfileInputs(*this, true, EventLookupText));
}

namespace {

// The first column of every row.
std::vector<std::string> FirstColumn(platform::db::Dataset& query) {
    std::vector<std::string> values;
    // The caller sets the SQL and parameters but leaves the query closed; no rows give an empty
    // list.
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) values.push_back(query.FieldAt(0).AsString());
    return values;
}

}  // namespace

void TAppObj::WriteProfileColumn(const std::string& column, platform::db::Value value) const {
    platform::db::Dataset q(DoruMod->Corvella);
    q.SetSQL(ProfileColumnUpdateSql(column));
    // The column name doubles as the parameter name, so the update text must use the same name for
    // its placeholder.
    q.ParamByName(column).SetValue(std::move(value));
    BindAccount(q, *this);
    q.ExecSQL();
}

std::vector<std::string> TAppObj::EventCategories() const {
    platform::db::Dataset q(DoruMod->Corvella);
    // Several rows can share a category, and distinct lists it once.
    q.SetSQL("select distinct ECategory from wApps order by ECategory");
    return FirstColumn(q);
}

std::vector<std::string> TAppObj::EventTypes(const std::string& Category) const {
    platform::db::Dataset q(DoruMod->Corvella);
    q.SetSQL("select App from wApps where ECategory = :Category order by App");
    q.ParamByName("Category").SetString(Category);
    return FirstColumn(q);
}

std::vector<std::string> TAppObj::AssociationNames() const {
    platform::db::Dataset q(DoruMod->Corvella);
    q.SetSQL("select distinct Association from wAssociations order by Association");
    return FirstColumn(q);
}
