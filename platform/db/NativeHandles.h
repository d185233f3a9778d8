#pragma once
// The client library's handles behind a Connection (internal to the data-access layer).

#include <ibase.h>

#include <cstdint>
#include <type_traits>

#include "platform/db/Connection.h"

namespace platform::db {

static_assert(std::is_same_v<ISC_STATUS, long>, "DbError keeps status codes as long");

struct Connection::Handles {
    isc_db_handle db = 0;
    isc_tr_handle transaction = 0;  // the explicit transaction, when one is open
    uint64_t generation = 0;        // counts attachments, so a reconnect can be told apart
    bool committing = false;        // a commit was sent and its answer has not been reported yet
    int lockTimeoutSeconds = 5;     // of every transaction started on this attachment
};

}  // namespace platform::db
