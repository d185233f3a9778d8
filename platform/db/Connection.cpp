/*
 * Keeps one attachment with its optional explicit transaction, and funnels server errors through a
 * single exit. Open resolves the host, tries its addresses under a watchdog and then sets the
 * limit for later calls; StartTransaction and ExecuteImmediate open the connection on demand.
 * Failures end in Raise, which rewords calls the watchdog cut, runs OnError, closes a dead
 * attachment and throws. The watchdog knows the attachment by the address of h_->db, so the
 * Handles object must stay where it is until ForgetCallLimit has run.
 */
#include "platform/db/Connection.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include "platform/db/CallWatch.h"
#include "platform/db/Dataset.h"
#include "platform/db/NativeHandles.h"
#include "platform/db/StatementTransaction.h"
#include "platform/db/StatusError.h"
#include "platform/net/NameLookup.h"

namespace platform::db {

namespace {

// `address` is the host's numeric address: the client library's own lookup has no time-out.
std::string DatabaseTarget(const ConnectionParams& p, const std::string& address) {
    if (p.host.empty()) return p.database;
    // The brackets keep the colons of an IPv6 address apart from the one before the database:
    // "::1" with port 3060 and database "demo" gives "[::1]/3060:demo".
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    if (p.port <= 0) return host + ":" + p.database;
    return host + "/" + std::to_string(p.port) + ":" + p.database;
}

std::string ConnectContext(const ConnectionParams& p) {
    std::string context = "Unable to connect to database '" + p.database + "'";
    if (!p.host.empty())
        context += " at " + p.host + (p.port > 0 ? ":" + std::to_string(p.port) : "");
    return context;
}

// Each entry is a tag, one length byte and the text, so "abc" is stored as the tag, 3, a, b, c.
// The single length byte is why 255 is the limit. An empty value leaves the entry out altogether.
void AppendDpbString(std::string& dpb, char tag, const std::string& value, const char* what) {
    if (value.empty()) return;
    if (value.size() > 255) throw DbError(std::string("The ") + what + " is too long");
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
}

// The version byte must come first, followed by the entries. The result contains the password, so
// the caller has to wipe it after use.
std::string BuildDpb(const ConnectionParams& p, int connectTimeoutSeconds) {
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    AppendDpbString(dpb, isc_dpb_user_name, p.user, "user name");
    AppendDpbString(dpb, isc_dpb_password, p.password, "password");
    AppendDpbString(dpb, isc_dpb_lc_ctype, p.charset, "character set name");
    if (p.requireWireEncryption && !p.host.empty())
        AppendDpbString(dpb, isc_dpb_config, "WireCrypt = Required", "configuration");
    if (connectTimeoutSeconds > 0) {
        dpb += static_cast<char>(isc_dpb_connect_timeout);
        dpb += static_cast<char>(4);
        // Numbers go in with the lowest byte first: 300 becomes 2C 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            dpb +=
                static_cast<char>((static_cast<unsigned>(connectTimeoutSeconds) >> shift) & 0xFF);
    }
    return dpb;
}

// Overwrites a buffer that held the password before it is released.
void Wipe(std::string& s) {
    // Through a volatile pointer the compiler may not drop these writes, although the buffer is
    // never read again.
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace

DbError Connection::TimedOut(const DbError& cut, bool committing) const {
    std::string message = "The database server did not answer within " +
                          std::to_string(params_.statementTimeoutSeconds) + " seconds";
    message += committing ? ": the change may or may not have been recorded."
                          : ": the action did not complete.";
    // A cut call may leave a status without a network code, so one is put in front. Together with
    // the final true this marks the connection as lost, which makes Raise close it.
    std::vector<long> codes = cut.GdsCodes();
    if (std::find(codes.begin(), codes.end(), isc_net_read_err) == codes.end())
        codes.insert(codes.begin(), isc_net_read_err);
    return DbError(message, std::move(codes), cut.SqlCode(), true);
}

Connection::Connection() : h_(std::make_unique<Handles>()) {}

Connection::Connection(ConnectionParams params)
    : params_(std::move(params)), h_(std::make_unique<Handles>()) {}

Connection::~Connection() {
    // No hook may run on a half-destroyed object. The watchdog's entry is removed while h_ still
    // exists, because its key is the address of h_->db. The datasets are told from a copy, so one
    // that unregisters itself does not upset the loop.
    OnError = nullptr;
    Close();
    ForgetCallLimit(&h_->db);
    const std::vector<Dataset*> remaining(datasets_.begin(), datasets_.end());
    for (Dataset* ds : remaining) ds->ConnectionDestroyed();
}

void Connection::SetParams(ConnectionParams params) {
    // TimedOut reads the statement time-out from params_ long after Open handed it to the
    // watchdog, so a change in between would make the message wrong.
    if (Connected())
        throw DbError("The connection parameters cannot change while the connection is open");
    params_ = std::move(params);
}

// The lookup and the attach share the connect time-out; each address found is tried in turn with
// what is left of it, in whole seconds as the client library counts them.
void Connection::Open() {
    if (h_->db) return;
    const auto start = std::chrono::steady_clock::now();
    const int timeout = params_.connectTimeoutSeconds;
    const auto leftSeconds = [&] {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // Rounds up to whole seconds: with a time-out of 10 and 3200 ms spent, 7799 / 1000 gives
        // 7. Once the full time is spent the result is 0 or less.
        return static_cast<int>((timeout * 1000LL - spent.count() + 999) / 1000);
    };
    // Without a host the single empty entry makes the loop run once, for a local attach.
    std::vector<std::string> addresses = {""};
    if (!params_.host.empty()) {
        addresses.clear();
        try {
            const int lookupMs = timeout > 0 ? timeout * 1000 : std::numeric_limits<int>::max();
            for (const auto& found : platform::net::LookUpHost(params_.host, 0, lookupMs))
                addresses.push_back(found.text);
        } catch (const platform::net::NetError& e) {
            Raise(DbError(ConnectContext(params_) + ": " + e.what(), {isc_network_error}, 0, true));
        }
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // At least 1, because 0 would mean no limit to both BuildDpb and BoundedAttach.
        const int attachTimeout = timeout > 0 ? std::max(1, leftSeconds()) : 0;
        std::string dpb = BuildDpb(params_, attachTimeout);
        const std::string target = DatabaseTarget(params_, addresses[i]);
        ISC_STATUS_ARRAY status;
        ISC_STATUS rc = 0;
        {
            // The scope must end before AfterOpen runs. While this object lives, a BoundedCall on
            // the same attachment counts as nested and gets no deadline of its own.
            BoundedAttach bounded(&h_->db, std::chrono::seconds(attachTimeout));
            rc = isc_attach_database(status, static_cast<short>(target.size()), target.c_str(),
                                     &h_->db, static_cast<short>(dpb.size()), dpb.data());
        }
        Wipe(dpb);
        if (!rc) {
            // Lets Raise notice that an error hook has reconnected.
            ++h_->generation;
            h_->lockTimeoutSeconds = LockTimeoutSeconds(params_.statementTimeoutSeconds);
            // Set before AfterOpen, so that its statements are bounded too. This also clears an
            // expiry left over from the attach, which would otherwise be blamed on a later call.
            SetCallLimit(&h_->db,
                         std::chrono::seconds(std::max(0, params_.statementTimeoutSeconds)));
            if (AfterOpen) AfterOpen();
            return;
        }
        h_->db = 0;
        const DbError error = MakeDbError(status, ConnectContext(params_));
        // Taken here so that Raise does not find the flag and report the statement time-out in
        // place of the connect time-out.
        const bool cut = TakeCallExpired(&h_->db);
        const bool timedOut = cut || (timeout > 0 && leftSeconds() <= 0);
        // Another address of the host may take the connection (localhost as ::1 and 127.0.0.1).
        if (error.ConnectionLost() && !timedOut && i + 1 < addresses.size()) continue;
        // The client library words a server that never answered as a refusal.
        const auto waited = std::chrono::steady_clock::now() - start;
        // With a time-out of 10, a refusal after 9.9 seconds or more is reported as no answer,
        // while one after 2 seconds keeps its own wording.
        if (cut || (error.GdsCode() == isc_connect_reject && timeout > 0 &&
                    waited >= std::chrono::seconds(timeout) - std::chrono::milliseconds(100)))
            Raise(DbError(ConnectContext(params_) + ": the server did not answer within " +
                              std::to_string(timeout) + " seconds",
                          error.GdsCodes(), error.SqlCode(), error.ConnectionLost()));
        Raise(error);
    }
}

void Connection::Close() {
    // Copied first: a dataset's AfterClose may open or free other datasets.
    const std::vector<Dataset*> open(datasets_.begin(), datasets_.end());
    for (Dataset* ds : open) {
        // An earlier dataset's handler may have freed this one, so the pointer is used only while
        // it is still registered.
        if (datasets_.count(ds)) ds->ConnectionClosing();
    }
    // The server refuses to detach while a transaction is open, so the rollback comes first.
    RollbackQuietly(&h_->db, &h_->transaction);
    if (h_->db) {
        ISC_STATUS_ARRAY ignored;
        ISC_STATUS failed = 0;
        {
            BoundedCall call(&h_->db);
            failed = isc_detach_database(ignored, &h_->db);
        }
        if (failed) {
            // A dead attachment is still released on the client's side. Nobody else waits on
            // its socket now, so the library may close it.
            isc_db_handle handle = h_->db;
            // Works on a copy of the handle, so that h_->db is still there for the second detach.
            fb_cancel_operation(ignored, &handle, fb_cancel_abort);
            isc_detach_database(ignored, &h_->db);
        }
    }
    // Comes after the detach because the watchdog needs the socket to cut a detach that hangs. The
    // handle is then zeroed even if detaching failed, so Connected() is false from here on.
    ForgetCallSocket(&h_->db);
    h_->db = 0;
}

bool Connection::Connected() const {
    return h_->db != 0;
}

void Connection::StartTransaction() {
    if (h_->transaction) throw DbError("A transaction is already active on this connection");
    // Has to precede the start, since Open also sets the lock time-out passed below.
    if (!Connected()) Open();
    try {
        StartNativeTransaction(&h_->db, &h_->transaction, h_->lockTimeoutSeconds);
    } catch (const ServerFailure& failure) {
        Raise(failure);
    }
}

void Connection::Commit() {
    if (!h_->transaction) return;
    if (BeforeCommit) BeforeCommit();
    ISC_STATUS_ARRAY status;
    // Tells Raise that a cut call leaves the outcome unknown. Raise resets it on failure, the line
    // after the block on success.
    h_->committing = true;
    // `call` lives to the end of the whole if statement, so the rollback below still falls under
    // the commit's deadline.
    if (BoundedCall call(&h_->db); isc_commit_transaction(status, &h_->transaction)) {
        const DbError error = MakeDbError(status, "Unable to commit the transaction");
        // A failed commit leaves the transaction active. It is rolled back before Raise, so the
        // hook does not run with it still open.
        RollbackQuietly(&h_->db, &h_->transaction);
        Raise(error);
    }
    h_->committing = false;
    h_->transaction = 0;
}

void Connection::Rollback() {
    RollbackQuietly(&h_->db, &h_->transaction);
}

bool Connection::InTransaction() const {
    return h_->transaction != 0;
}

void Connection::ExecuteImmediate(const std::string& sql) {
    if (!Connected()) Open();
    try {
        // Declared inside the try block, so after a failure it is destroyed before the handler
        // calls Raise and the hook. Finish is reached only when the statement succeeded.
        StatementTransaction transaction(*h_);
        NoteStatement(sql);
        ISC_STATUS_ARRAY status;
        if (BoundedCall call(&h_->db); isc_dsql_execute_immediate(
                status, &h_->db, transaction.Handle(), static_cast<unsigned short>(sql.size()),
                sql.c_str(), SQL_DIALECT_V6, nullptr))
            ThrowStatus(status, "");
        transaction.Finish("");
    } catch (const ServerFailure& failure) {
        Raise(failure);
    }
}

Connection::Handles& Connection::Native() {
    return *h_;
}

void Connection::Register(Dataset* ds) {
    datasets_.insert(ds);
}

void Connection::Unregister(Dataset* ds) {
    datasets_.erase(ds);
}

void Connection::RaiseStatus(const long* status, const std::string& context) {
    Raise(MakeDbError(status, context));
}

void Connection::Raise(const DbError& reported) {
    // The hook may free whatever held the original.
    const bool committing = h_->committing;
    h_->committing = false;
    // Taking the flag also clears it, so one cut call changes the wording of one error only.
    const DbError error = TakeCallExpired(&h_->db) ? TimedOut(reported, committing) : reported;
    // Read before the hook runs: if the hook reconnects, the number goes from, say, 3 to 4, and
    // the check below leaves the new attachment open.
    const uint64_t generation = h_->generation;
    // An error raised while the hook runs skips both the hook and the closing below, and leaves
    // the closing to the outer Raise.
    if (OnError && !inErrorHook_) {
        inErrorHook_ = true;
        try {
            OnError(error);
        } catch (...) {
            // The hook's own failure must not replace the error the caller is waiting for.
        }
        inErrorHook_ = false;
    }
    // A dead attachment that nobody replaced is closed, so Connected() tells the truth and the
    // next dataset that opens reconnects.
    if (error.ConnectionLost() && !inErrorHook_ && h_->db && h_->generation == generation) Close();
    throw error;
}

}  // namespace platform::db
