#pragma once
// One attachment to a Firebird database over the client library's ISC interface.

#include "platform/db/Error.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace platform::db {

class Dataset;

struct ConnectionParams {
    std::string host = "127.0.0.1";
    int port = 3060;
    std::string database;  // alias or absolute path on the server, named by the caller
    std::string user;
    std::string password;
    std::string charset = "UTF8";
    int connectTimeoutSeconds = 10;
    // A statement, fetch, commit or rollback that gets no answer for this long is cut off and
    // reported as a lost connection; zero waits for good. A wait for another transaction's lock
    // ends after a third of it (LockTimeoutSeconds), so the database answers first.
    int statementTimeoutSeconds = 15;
    // Over the network the client refuses a server that will not encrypt the wire.
    bool requireWireEncryption = true;
};

class Connection {
public:
    Connection();
    explicit Connection(ConnectionParams params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void SetParams(ConnectionParams params);  // only while closed
    const ConnectionParams& Params() const { return params_; }

    // Open attaches; failures throw DbError naming host, port and database (never the password)
    // and also run OnError.
    void Open();
    // Closes every dataset opened on this connection, rolls back an explicit transaction, detaches.
    // Never throws.
    void Close();
    bool Connected() const;

    // Runs for every error reported through this connection (failing attach, prepare, execute,
    // fetch, commit, lost connection) before the error is thrown on to the caller. The hook may
    // close and reopen the connection; the original error is thrown afterwards anyway. The hook
    // is not re-entered: errors raised while it runs go straight to their caller.
    std::function<void(const DbError&)> OnError;

    // Runs after every successful attach, before Open returns (reconnections included), so that
    // what the server keeps per attachment can be set up again. It may run statements on this
    // connection; an exception from it reaches Open's caller with the connection left open.
    std::function<void()> AfterOpen;

    // Runs with the SQL text of every statement just before it executes (lets tests count them).
    std::function<void(const std::string& sql)> OnStatement;
    // Runs just before the explicit transaction's commit is sent (lets tests cut the line then).
    std::function<void()> BeforeCommit;

    // Without an explicit transaction every statement runs and commits on its own.
    void StartTransaction();
    void Commit();
    void Rollback();  // never throws
    bool InTransaction() const;

    // Runs one statement without a result set (convenience for DDL and simple writes).
    void ExecuteImmediate(const std::string& sql);

    // --- internal, used by Dataset -------------------------------------------------------------
    struct Handles;
    Handles& Native();
    void Register(Dataset* ds);
    void Unregister(Dataset* ds);
    // Turns a failed status vector into DbError, runs OnError, and throws it.
    [[noreturn]] void RaiseStatus(const long* status, const std::string& context);
    [[noreturn]] void Raise(const DbError& error);
    // The error of a call the watchdog cut off, in words the user can act on.
    DbError TimedOut(const DbError& cut, bool committing) const;
    void NoteStatement(const std::string& sql) const {
        if (OnStatement) OnStatement(sql);
    }

private:
    ConnectionParams params_;
    std::unique_ptr<Handles> h_;
    std::set<Dataset*> datasets_;
    bool inErrorHook_ = false;
};

}  // namespace platform::db
