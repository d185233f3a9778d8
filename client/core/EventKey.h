#pragma once
// The two keys most statements are bound to: the current event (producer, association, event
// number) and the signed-in account.

namespace platform::db {
class Dataset;
}
class TAppObj;

// Sets :ProducerID, :Association and :Event from the current event.
void BindEventKey(platform::db::Dataset& statement, const TAppObj& app);
// Sets :CustID from the signed-in account.
void BindAccount(platform::db::Dataset& statement, const TAppObj& app);
// Makes the event of the row's ProducerID, Association and Event columns the current event.
void TakeEventKey(platform::db::Dataset& row, TAppObj& app);
