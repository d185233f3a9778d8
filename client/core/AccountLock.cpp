/*
 * Takes the account's lock by calling a stored procedure on the caller's own connection.
 */
#include "client/core/AccountLock.h"

#include "client/core/ProcedureCall.h"
#include "platform/db/Dataset.h"

void LockAccountLines(platform::db::Connection& db, int32_t custID) {
    platform::db::Dataset call(db);
    ExecuteProcedureOn(call, "LOCK_ACCOUNT_LINES", {{"CustID", custID}});
}
