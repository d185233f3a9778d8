#pragma once
// The transaction one statement runs in: the connection's explicit transaction when one is open,
// otherwise a transaction of its own that Finish commits.

#include <ibase.h>

#include <string>

#include "platform/db/NativeHandles.h"

namespace platform::db {

// How long a transaction waits for a lock another one holds: a third of the statement time-out
// (one wait and a second try after the holder ended stay inside it), 1 to 5 seconds; 5 when
// statements wait for good.
int LockTimeoutSeconds(int statementTimeoutSeconds);

// Starts a read-committed transaction that waits at most `lockTimeoutSeconds` for another's lock;
// throws ServerFailure.
void StartNativeTransaction(isc_db_handle* db, isc_tr_handle* transaction, int lockTimeoutSeconds);
// Rolls back and forgets the handle, whatever the server says.
void RollbackQuietly(isc_db_handle* db, isc_tr_handle* transaction) noexcept;

class StatementTransaction {
public:
    explicit StatementTransaction(Connection::Handles& handles);
    ~StatementTransaction() { Abandon(); }
    StatementTransaction(const StatementTransaction&) = delete;
    StatementTransaction& operator=(const StatementTransaction&) = delete;

    isc_tr_handle* Handle() { return own_ ? &own_ : &handles_.transaction; }
    // Commits a transaction of its own (rolled back when the commit fails); throws ServerFailure.
    void Finish(const std::string& context);
    void Abandon() noexcept { RollbackQuietly(&handles_.db, &own_); }

private:
    Connection::Handles& handles_;
    isc_tr_handle own_ = 0;
};

}  // namespace platform::db
