/*
 * Provides the transaction a statement runs in and ends it if it belongs to that statement. One is
 * started only when the connection has no explicit transaction, and a nonzero own_ marks that
 * ownership. Finish and Abandon therefore leave an explicit transaction untouched.
 */
#include "platform/db/StatementTransaction.h"

#include "platform/db/CallWatch.h"
#include "platform/db/StatusError.h"

#include <algorithm>

namespace platform::db {

int LockTimeoutSeconds(int statementTimeoutSeconds) {
    if (statementTimeoutSeconds <= 0) return 5;
    // A time-out of 9 seconds gives 3; 2 gives 0, raised to 1; 60 gives 20, cut to 5.
    return std::clamp(statementTimeoutSeconds / 3, 1, 5);
}

void StartNativeTransaction(isc_db_handle* db, isc_tr_handle* transaction, int lockTimeoutSeconds) {
    // The lock time-out is written as a length of 1 and one byte of seconds, so the value must fit
    // a single byte.
    const char kTpb[] = {
        isc_tpb_version3,
        isc_tpb_write,
        isc_tpb_read_committed,
        isc_tpb_rec_version,
        isc_tpb_wait,
        isc_tpb_lock_timeout,
        1,
        static_cast<char>(lockTimeoutSeconds),
    };
    ISC_STATUS_ARRAY status;
    *transaction = 0;
    BoundedCall call(db);
    if (isc_start_transaction(status, transaction, 1, db, static_cast<unsigned short>(sizeof kTpb),
                              kTpb)) {
        *transaction = 0;
        ThrowStatus(status, "Unable to start a transaction");
    }
}

void RollbackQuietly(isc_db_handle* db, isc_tr_handle* transaction) noexcept {
    if (*transaction) {
        ISC_STATUS_ARRAY ignored;
        BoundedCall call(db);
        isc_rollback_transaction(ignored, transaction);
    }
    *transaction = 0;
}

StatementTransaction::StatementTransaction(Connection::Handles& handles) : handles_(handles) {
    if (!handles_.transaction)
        StartNativeTransaction(&handles_.db, &own_, handles_.lockTimeoutSeconds);
}

void StatementTransaction::Finish(const std::string& context) {
    if (!own_) return;
    ISC_STATUS_ARRAY status;
    // Set before the commit is sent and cleared only on success, so it is still true when the
    // exception leaves Finish.
    handles_.committing = true;
    if (BoundedCall call(&handles_.db); isc_commit_transaction(status, &own_)) {
        // The message is built before the rollback because the status vector can point at strings
        // in library buffers that later calls reuse.
        const ServerFailure failure(status, context.empty() ? "Unable to commit" : context);
        RollbackQuietly(&handles_.db, &own_);
        throw failure;
    }
    handles_.committing = false;
    own_ = 0;
}

}  // namespace platform::db
