/*
 * Moves the current event's three-part key and the account number between TAppObj and datasets, so
 * the row last given to TakeEventKey decides what later BindEventKey calls bind.
 */
#include "client/core/EventKey.h"

#include "client/core/AppUnits.h"
#include "platform/db/Dataset.h"

void BindEventKey(platform::db::Dataset& statement, const TAppObj& app) {
    statement.ParamByName("ProducerID").SetInteger(app.ProducerID);
    statement.ParamByName("Association").SetString(app.Association);
    statement.ParamByName("Event").SetInteger(app.Event);
}

void BindAccount(platform::db::Dataset& statement, const TAppObj& app) {
    statement.ParamByName("CustID").SetInteger(app.CustID);
}

// Only the key changes; CustID stays as it was.
void TakeEventKey(platform::db::Dataset& row, TAppObj& app) {
    app.ProducerID = row.FieldByName("ProducerID").AsInteger();
    app.Association = row.FieldByName("Association").AsString();
    app.Event = row.FieldByName("Event").AsInteger();
}
