/*
 * Drives a private Firebird server through a shell script whose start command prints the server's
 * process id. The constructor makes a temporary folder, picks a port, starts the server and then
 * reads the login from the secrets file in that folder, so the start has to come first. Stop,
 * Resume and Restart signal the stored process id directly, while Params turns the folder, port
 * and login into connection parameters.
 */
#include "tests/support/OwnFirebird.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tests/support/LoopbackPort.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WaitUntil.h"

namespace testsupport {

namespace {

std::string Script() {
    return SourcePath("tests/support/own_firebird.sh");
}

// Returns what the command wrote to its standard output; a non-zero exit becomes an exception that
// carries this text.
std::string Run(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    if (pclose(pipe) != 0) throw std::runtime_error(command + " failed: " + out);
    return out;
}

// A zombie counts as gone. The state letter stands two places after the last ')', searched from
// the end because a process name may itself contain one: in "812 (firebird) Z 1" the bracket is at
// 13 and the state at 15.
bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close == std::string::npos || line.size() < close + 3 || line[close + 2] == 'Z';
}

}  // namespace

OwnFirebird::OwnFirebird() {
    char pattern[] = "/tmp/tavrolan-own-fb-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for the own server");
    folder_ = pattern;
    port_ = UnusedLoopbackPort();
    Start();
    std::ifstream secrets(folder_ + "/secrets");
    for (std::string line; std::getline(secrets, line);) {
        // rfind at position 0 tests for a prefix; 5 and 9 are the lengths of the two prefixes.
        if (line.rfind("USER=", 0) == 0) user_ = line.substr(5);
        if (line.rfind("PASSWORD=", 0) == 0) password_ = line.substr(9);
    }
}

OwnFirebird::~OwnFirebird() {
    // An exception leaving a destructor would end the test program, so a failed stop is dropped.
    try {
        Run("bash " + Script() + " stop " + folder_);
    } catch (...) {
    }
}

void OwnFirebird::Start() {
    pid_ = static_cast<pid_t>(
        std::stol(Run("bash " + Script() + " start " + folder_ + " " + std::to_string(port_))));
}

platform::db::ConnectionParams OwnFirebird::Params(const std::string& name) const {
    platform::db::ConnectionParams p;
    p.host = "127.0.0.1";
    p.port = port_;
    p.database = folder_ + "/data/" + name;
    p.user = user_;
    p.password = password_;
    p.connectTimeoutSeconds = 2;
    p.statementTimeoutSeconds = 2;
    return p;
}

void OwnFirebird::Stop() {
    kill(pid_, SIGSTOP);
}

void OwnFirebird::Resume() {
    kill(pid_, SIGCONT);
}

// The old process is waited for because the new one takes the same port and folder. The login read
// by the constructor stays in use.
void OwnFirebird::Restart() {
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
    WaitUntil([this] { return Gone(pid_); }, std::chrono::seconds(10), {},
              std::chrono::milliseconds(100));
    Start();
}

}  // namespace testsupport
