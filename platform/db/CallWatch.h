#pragma once
// Bounds the blocking calls of the client library on one attachment, the attach itself included.
// A call still waiting for the server when its time is up is cut client-side from a watchdog
// thread, so a stopped server or a dead network cannot block the caller for good. A cancel
// request would need the server to answer, which a stuck server never does.
//
// The cut shuts the attachment's socket down (shutdown(2)): a thread waiting on it wakes, and one
// that is about to wait finds it dead. The socket stays open until the library detaches, so its
// number cannot pass to another file meanwhile. (The library's own abort closes the socket from
// the watchdog's thread: a thread waiting in poll() on it is not woken, and one about to wait
// then waits on whatever file got the number next, for good.) The socket is known because the
// library connects it on the attaching thread inside a BoundedAttach, which notes it; only an
// attachment without one (a local database) falls back to the library's abort.

#include <ibase.h>

#include <chrono>

namespace platform::db {

// Calls on `db` may wait at most `limit` from now on; zero means without a bound.
void SetCallLimit(isc_db_handle* db, std::chrono::milliseconds limit) noexcept;
// Forgets `db` and lets go of its socket.
void ForgetCallLimit(isc_db_handle* db) noexcept;
// Lets go of the attachment's socket once the library has detached it.
void ForgetCallSocket(isc_db_handle* db) noexcept;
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

// Wraps the attach that fills `db` (0 until then), bounded by `limit`: the sockets the library
// connects on this thread meanwhile are noted as the attachment's. When the attach fails its
// socket is let go of at once.
class BoundedAttach {
public:
    BoundedAttach(isc_db_handle* db, std::chrono::milliseconds limit) noexcept;
    ~BoundedAttach();
    BoundedAttach(const BoundedAttach&) = delete;
    BoundedAttach& operator=(const BoundedAttach&) = delete;

private:
    isc_db_handle* db_;
};

}  // namespace platform::db
