#pragma once
// A pyftpdlib server of our own on a free loopback port, serving `root` read-only; stopped with
// the object. Anonymous, or one user with a password.

#include <string>
#include <sys/types.h>

namespace testenv {

class FtpTestServer {
public:
    FtpTestServer(const std::string& root, const std::string& user = "", const std::string& password = "");
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    int Port() const { return port_; }
    bool Running() const { return running_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool running_ = false;
};

} // namespace testenv
