/*
 * Reads the client library's status vector and builds a DbError from it. MakeDbError walks the
 * vector once for the error codes and once for the message lines, and derives from the codes
 * whether the connection is lost. ConcurrentChange later answers from the stored codes, without
 * the vector.
 */
#include "platform/db/StatusError.h"

#include <algorithm>
#include <array>

namespace platform::db {

bool IsConnectionLostCode(long gdsCode) {
    static constexpr std::array<long, 12> kLost = {
        isc_network_error, isc_net_read_err,  isc_net_write_err,   isc_lost_db_connection,
        isc_conn_lost,     isc_shutdown,      isc_att_shutdown,    isc_net_server_shutdown,
        isc_shutinprog,    isc_bad_db_handle, isc_net_connect_err, isc_net_lookup_err,
    };
    return std::find(kLost.begin(), kLost.end(), gdsCode) != kLost.end();
}

bool DbError::ConcurrentChange() const {
    static constexpr std::array<long, 4> kConflict = {isc_update_conflict, isc_deadlock,
                                                      isc_lock_conflict, isc_lock_timeout};
    // Every code is checked because the telling one need not come first: a conflict can arrive as
    // isc_deadlock followed by isc_update_conflict.
    return std::any_of(gdsCodes_.begin(), gdsCodes_.end(), [](long code) {
        return std::find(kConflict.begin(), kConflict.end(), code) != kConflict.end();
    });
}

namespace {

std::vector<long> ErrorCodes(const ISC_STATUS* status) {
    std::vector<long> codes;
    // The vector is a run of tags with their arguments, closed by isc_arg_end. The tags
    // isc_arg_gds, isc_arg_gds with isc_deadlock and isc_update_conflict yield those two codes.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        switch (kind) {
            case isc_arg_gds:
                codes.push_back(*p++);
                break;
            case isc_arg_cstring:
                // A counted string has two arguments, a length and a pointer; skipping one would
                // make the pointer pass for a tag.
                p += 2;
                break;
            case isc_arg_warning:
                // Warnings follow the errors; they are not part of the failure.
                return codes;
            default:
                ++p;
                break;
        }
    }
    return codes;
}

std::string ServerMessage(const ISC_STATUS* status) {
    std::string message;
    char line[1024];
    const ISC_STATUS* cursor = status;
    // Each call writes one line and moves the cursor on, returning 0 when nothing is left.
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!message.empty()) message += '\n';
        message += line;
    }
    return message.empty() ? "Unknown database error" : message;
}

}  // namespace

DbError MakeDbError(const ISC_STATUS* status, const std::string& context) {
    std::vector<long> codes = ErrorCodes(status);
    const bool lost = std::any_of(codes.begin(), codes.end(), IsConnectionLostCode);
    const int sqlCode = static_cast<int>(isc_sqlcode(status));
    const std::string server = ServerMessage(status);
    // The codes are moved away here, so the check for a lost connection has to come earlier.
    return DbError(context.empty() ? server : context + ": " + server, std::move(codes), sqlCode,
                   lost);
}

}  // namespace platform::db
