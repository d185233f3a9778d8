#pragma once
// Bounds the blocking calls of the client library on one attachment. A call still waiting for the
// server when its time is up is cut client-side from a watchdog thread (fb_cancel_abort closes
// the attachment's socket), so a stopped server or a dead network cannot block the caller for
// good. A cancel request would need the server to answer, which a stuck server never does.

#include <ibase.h>

#include <chrono>

namespace platform::db {

// Calls on `db` may wait at most `limit` from now on; zero means without a bound.
void SetCallLimit(isc_db_handle* db, std::chrono::milliseconds limit) noexcept;
void ForgetCallLimit(isc_db_handle* db) noexcept;
// True, once, after the watchdog cut a call on `db`.
bool TakeCallExpired(isc_db_handle* db) noexcept;

// How many times the watchdog thread has looked over the watched attachments (for tests).
unsigned long WatchdogPasses() noexcept;

// Armed for the lifetime of the object: wrap exactly one library call that may wait for the server.
class BoundedCall {
public:
    explicit BoundedCall(isc_db_handle* db) noexcept;
    ~BoundedCall();
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;

private:
    isc_db_handle* db_;
    bool armed_ = false;
};

}  // namespace platform::db
