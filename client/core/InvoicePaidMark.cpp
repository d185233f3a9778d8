/*
 * Runs the payment procedure and reports its outcome as a plain return or an exception.
 */
#include "client/core/InvoicePaidMark.h"

#include "client/core/ChangedElsewhere.h"
#include "client/core/ProcedureCall.h"
#include "platform/db/Dataset.h"

void MarkInvoicePaid(platform::db::Connection& db, int32_t custID, int32_t invoice,
                     const std::string& pmtType) {
    platform::db::Dataset call(db);
    ExecuteProcedureOn(call, "MARK_INVOICE_PAID",
                       {{"CustID", custID}, {"Invoice", invoice}, {"PmtType", pmtType}});
    // Throwing keeps the caller from carrying on to commit payment lines on an invoice that was
    // not marked.
    if (!call.FieldByName("Marked").AsBoolean())
        throw TChangedElsewhere("This invoice was just paid on another computer.");
}
