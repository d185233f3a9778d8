#pragma once
// A Firebird server of the test's own on a free loopback port (tests/support/own_firebird.sh),
// for tests that stop and resume their database server. Never the shared one.

#include <sys/types.h>
#include <string>

#include "platform/db/Connection.h"

namespace testsupport {

class OwnFirebird {
public:
    OwnFirebird();   // starts it; throws std::runtime_error when it does not come up
    ~OwnFirebird();  // kills it and removes its folder
    OwnFirebird(const OwnFirebird&) = delete;
    OwnFirebird& operator=(const OwnFirebird&) = delete;

    // Parameters for a database file `name` in the server's data folder, with its login.
    platform::db::ConnectionParams Params(const std::string& name) const;
    void Stop();     // SIGSTOP: the server keeps its sockets and answers nothing
    void Resume();   // SIGCONT
    void Restart();  // kills it (stopped or not) and starts it again on the same port
    pid_t Pid() const { return pid_; }
    int Port() const { return port_; }

private:
    void Start();
    std::string folder_;
    int port_ = 0;
    pid_t pid_ = 0;
    std::string user_;
    std::string password_;
};

}  // namespace testsupport
