#pragma once
// Turning the client library's status vector into DbError.

#include <ibase.h>

#include <string>

#include "platform/db/Error.h"

namespace platform::db {

// True for the codes that mean the attachment or the network under it is gone.
bool IsConnectionLostCode(long gdsCode);

// The server's message (every line of the status vector), prefixed by the context when given.
DbError MakeDbError(const ISC_STATUS* status, const std::string& context);

// A failure the server reported, on its way to Connection::Raise. Internal: it is caught at the
// layer's boundary, where the failing object is cleaned up before the error hook runs.
class ServerFailure : public DbError {
public:
    ServerFailure(const ISC_STATUS* status, const std::string& context)
        : DbError(MakeDbError(status, context)) {}
    explicit ServerFailure(const DbError& error) : DbError(error) {}
};

[[noreturn]] inline void ThrowStatus(const ISC_STATUS* status, const std::string& context) {
    throw ServerFailure(status, context);
}

}  // namespace platform::db
