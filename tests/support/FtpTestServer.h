#pragma once
// A pyftpdlib server of our own on a free loopback port, serving `root` read-only; stopped with
// the object. Anonymous, or one user with a password.

#include <sys/types.h>
#include <string>
#include <vector>

namespace testenv {

class FtpTestServer {
public:
    FtpTestServer(const std::string& root, const std::string& user = "",
                  const std::string& password = "");
    // A server that announces `announcedBytes` for every file and then sends only `sentBytes`
    // (tests/support/short_ftp_server.py; passive mode, any login).
    static FtpTestServer Short(int announcedBytes, int sentBytes);
    // A server that trickles a byte every quarter second, at most `bytes` of them: its greeting
    // (`trickledReply`) or every file (tests/support/slow_ftp_server.py; passive, any login).
    static FtpTestServer Slow(bool trickledReply, int bytes);
    // A server that logs in at once and never answers the command that opens a data connection
    // (tests/support/slow_ftp_server.py, "silent"): every transfer waits for a reply.
    static FtpTestServer SilentTransfers();
    // An anonymous server of `root` that refuses active mode
    // (tests/support/passive_only_ftp_server.py).
    static FtpTestServer PassiveOnly(const std::string& root);
    FtpTestServer(FtpTestServer&& other) noexcept;
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    int Port() const { return port_; }
    bool Running() const { return running_; }

private:
    FtpTestServer() = default;
    void Spawn(std::vector<std::string> args);
    pid_t pid_ = -1;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace testenv
