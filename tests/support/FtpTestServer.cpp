/*
 * Runs throwaway FTP servers for tests as python3 child processes. The public constructor and the
 * factories pick an unused loopback port, build an argument list that carries it and hand it to
 * Spawn, which starts the process and polls until the port accepts a connection. The process id,
 * port and running flag stay with the object through a move, and the destructor ends the process
 * it still owns. A server that does not come up causes no exception in Spawn, so callers have to
 * ask Running().
 */
#include "tests/support/FtpTestServer.h"

#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

extern char** environ;

namespace testenv {

FtpTestServer::FtpTestServer(const std::string& root, const std::string& user,
                             const std::string& password) {
    port_ = testsupport::UnusedLoopbackPort();
    std::vector<std::string> args = {
        "/usr/bin/python3", "-m", "pyftpdlib", "-p", std::to_string(port_), "-d", root, "-i",
        "127.0.0.1"};
    // An empty user leaves both login options out, which makes the server anonymous.
    if (!user.empty()) {
        args.insert(args.end(), {"-u", user, "-P", password});
    }
    Spawn(std::move(args));
}

FtpTestServer FtpTestServer::Short(int announcedBytes, int sentBytes) {
    FtpTestServer server;
    server.port_ = testsupport::UnusedLoopbackPort();
    server.Spawn({"/usr/bin/python3",
                  std::string(TAVROLAN_SOURCE_DIR) + "/tests/support/short_ftp_server.py",
                  std::to_string(server.port_), std::to_string(announcedBytes),
                  std::to_string(sentBytes)});
    return server;
}

FtpTestServer FtpTestServer::Slow(bool trickledReply, int bytes) {
    FtpTestServer server;
    server.port_ = testsupport::UnusedLoopbackPort();
    server.Spawn(
        {"/usr/bin/python3", std::string(TAVROLAN_SOURCE_DIR) + "/tests/support/slow_ftp_server.py",
         std::to_string(server.port_), trickledReply ? "reply" : "file", std::to_string(bytes)});
    return server;
}

FtpTestServer FtpTestServer::SilentTransfers() {
    FtpTestServer server;
    server.port_ = testsupport::UnusedLoopbackPort();
    server.Spawn({"/usr/bin/python3",
                  std::string(TAVROLAN_SOURCE_DIR) + "/tests/support/slow_ftp_server.py",
                  std::to_string(server.port_), "silent", "0"});
    return server;
}

FtpTestServer FtpTestServer::PassiveOnly(const std::string& root) {
    FtpTestServer server;
    server.port_ = testsupport::UnusedLoopbackPort();
    server.Spawn({"/usr/bin/python3",
                  std::string(TAVROLAN_SOURCE_DIR) + "/tests/support/passive_only_ftp_server.py",
                  std::to_string(server.port_), root});
    return server;
}

// Clearing the source's pid keeps its destructor from ending the server that now belongs to this
// object.
FtpTestServer::FtpTestServer(FtpTestServer&& other) noexcept
    : pid_(other.pid_), port_(other.port_), running_(other.running_) {
    other.pid_ = -1;
    other.running_ = false;
}

// The argv entries point into the strings of args, so args must stay unchanged until posix_spawn
// returns.
void FtpTestServer::Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, "/usr/bin/python3", nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        return;
    }
    // With 200 tries and 50 ms between them this waits about ten seconds. If nothing listens by
    // then, running_ stays false but pid_ is kept, so the destructor still ends the process.
    for (int attempt = 0; attempt < 200 && !running_; ++attempt) {
        if (testsupport::LoopbackPortAccepts(port_))
            running_ = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

FtpTestServer::~FtpTestServer() {
    // The test also matters because kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

}  // namespace testenv
