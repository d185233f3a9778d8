#include "platform/db/Connection.h"

#include <algorithm>
#include <vector>

#include "platform/db/Dataset.h"
#include "platform/db/NativeHandles.h"
#include "platform/db/StatementTransaction.h"
#include "platform/db/StatusError.h"

namespace platform::db {

namespace {

std::string DatabaseTarget(const ConnectionParams& p) {
    if (p.host.empty()) return p.database;
    if (p.port <= 0) return p.host + ":" + p.database;
    return p.host + "/" + std::to_string(p.port) + ":" + p.database;
}

std::string ConnectContext(const ConnectionParams& p) {
    std::string context = "Unable to connect to database '" + p.database + "'";
    if (!p.host.empty())
        context += " at " + p.host + (p.port > 0 ? ":" + std::to_string(p.port) : "");
    return context;
}

void AppendDpbString(std::string& dpb, char tag, const std::string& value, const char* what) {
    if (value.empty()) return;
    if (value.size() > 255) throw DbError(std::string("The ") + what + " is too long");
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
}

std::string BuildDpb(const ConnectionParams& p) {
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    AppendDpbString(dpb, isc_dpb_user_name, p.user, "user name");
    AppendDpbString(dpb, isc_dpb_password, p.password, "password");
    AppendDpbString(dpb, isc_dpb_lc_ctype, p.charset, "character set name");
    if (p.requireWireEncryption && !p.host.empty())
        AppendDpbString(dpb, isc_dpb_config, "WireCrypt = Required", "configuration");
    if (p.connectTimeoutSeconds > 0) {
        dpb += static_cast<char>(isc_dpb_connect_timeout);
        dpb += static_cast<char>(4);
        for (int shift = 0; shift < 32; shift += 8)
            dpb +=
                static_cast<char>((static_cast<unsigned>(p.connectTimeoutSeconds) >> shift) & 0xFF);
    }
    return dpb;
}

// Overwrites a buffer that held the password before it is released.
void Wipe(std::string& s) {
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace

Connection::Connection() : h_(std::make_unique<Handles>()) {}

Connection::Connection(ConnectionParams params)
    : params_(std::move(params)), h_(std::make_unique<Handles>()) {}

Connection::~Connection() {
    OnError = nullptr;
    Close();
    const std::vector<Dataset*> remaining(datasets_.begin(), datasets_.end());
    for (Dataset* ds : remaining) ds->ConnectionDestroyed();
}

void Connection::SetParams(ConnectionParams params) {
    if (Connected())
        throw DbError("The connection parameters cannot change while the connection is open");
    params_ = std::move(params);
}

void Connection::Open() {
    if (h_->db) return;
    std::string dpb = BuildDpb(params_);
    const std::string target = DatabaseTarget(params_);
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    const ISC_STATUS rc =
        isc_attach_database(status, static_cast<short>(target.size()), target.c_str(), &db,
                            static_cast<short>(dpb.size()), dpb.data());
    Wipe(dpb);
    if (rc) RaiseStatus(status, ConnectContext(params_));
    h_->db = db;
    ++h_->generation;
}

void Connection::Close() {
    // Copied first: a dataset's AfterClose may open or free other datasets.
    const std::vector<Dataset*> open(datasets_.begin(), datasets_.end());
    for (Dataset* ds : open) {
        if (datasets_.count(ds)) ds->ConnectionClosing();
    }
    RollbackQuietly(&h_->transaction);
    if (h_->db) {
        ISC_STATUS_ARRAY ignored;
        isc_detach_database(ignored, &h_->db);
    }
    h_->db = 0;
}

bool Connection::Connected() const {
    return h_->db != 0;
}

void Connection::StartTransaction() {
    if (h_->transaction) throw DbError("A transaction is already active on this connection");
    if (!Connected()) Open();
    try {
        StartNativeTransaction(&h_->db, &h_->transaction);
    } catch (const ServerFailure& failure) {
        Raise(failure);
    }
}

void Connection::Commit() {
    if (!h_->transaction) return;
    ISC_STATUS_ARRAY status;
    if (isc_commit_transaction(status, &h_->transaction)) {
        const DbError error = MakeDbError(status, "Unable to commit the transaction");
        RollbackQuietly(&h_->transaction);
        Raise(error);
    }
    h_->transaction = 0;
}

void Connection::Rollback() {
    RollbackQuietly(&h_->transaction);
}

bool Connection::InTransaction() const {
    return h_->transaction != 0;
}

void Connection::ExecuteImmediate(const std::string& sql) {
    if (!Connected()) Open();
    try {
        StatementTransaction transaction(*h_);
        NoteStatement(sql);
        ISC_STATUS_ARRAY status;
        if (isc_dsql_execute_immediate(status, &h_->db, transaction.Handle(),
                                       static_cast<unsigned short>(sql.size()), sql.c_str(),
                                       SQL_DIALECT_V6, nullptr))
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
    const DbError error = reported;  // the hook may free whatever held the original
    const uint64_t generation = h_->generation;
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
