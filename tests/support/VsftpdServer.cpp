#include "tests/support/VsftpdServer.h"
#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace testenv {

namespace {

namespace fs = std::filesystem;

// Ports of the tests' own FTP servers: control ports and the passive range share them.
constexpr int kFirstPort = 42000;
constexpr int kPortCount = 100;
constexpr const char* kProgram = "/usr/sbin/vsftpd";

std::string UserName() {
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_name : "ftp";
}

}  // namespace

VsftpdServer::VsftpdServer() {
    if (access(kProgram, X_OK) != 0) {
        problem_ = std::string(kProgram) + " is not installed (Debian package vsftpd)";
        return;
    }
    char pattern[] = "/tmp/vsftpd-test.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problem_ = "cannot create a temporary folder";
        return;
    }
    folder_ = pattern;
    fs::create_directories(Home());
    fs::create_directories(folder_ + "/empty");
    // vsftpd reads its files as the launching user; the login folder must be reachable.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    // Other test processes start servers of their own at the same time: a port taken between the
    // check and vsftpd's bind makes it exit, and the next port is tried.
    const int offset = static_cast<int>(getpid() % kPortCount);
    for (int i = 0; i < kPortCount && !running_; ++i) {
        const int port = kFirstPort + (offset + i) % kPortCount;
        if (testsupport::LoopbackPortFree(port)) running_ = StartOn(port);
    }
    if (!running_ && problem_.empty()) problem_ = "no free port in 42000-42099";
}

bool VsftpdServer::StartOn(int port) {
    const std::string config = folder_ + "/vsftpd.conf";
    {
        std::ofstream out(config, std::ios::trunc);
        // run_as_launching_user: no privileges needed (and none used when started by root); the
        // anonymous login then is not chrooted and lands in anon_root.
        out << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port << "\n"
            << "background=NO\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
            << "ftp_username=" << UserName() << "\nsecure_chroot_dir=" << folder_ << "/empty\n"
            << "anonymous_enable=YES\nno_anon_password=YES\nanon_world_readable_only=NO\nanon_root="
            << Home() << "\n"
            << "local_enable=NO\nwrite_enable=NO\nchroot_local_user=NO\n"
            << "pasv_enable=YES\npasv_address=127.0.0.1\npasv_min_port=" << kFirstPort
            << "\npasv_max_port=" << kFirstPort + kPortCount - 1 << "\n"
            << "port_enable=YES\nconnect_from_port_20=NO\n"
            << "xferlog_enable=YES\nvsftpd_log_file=" << folder_
            << "/vsftpd.log\ndual_log_enable=NO\n"
            << "log_ftp_protocol=YES\nuse_localtime=NO\nmax_clients=50\nmax_per_ip=50\n";
    }
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = folder_ + "/vsftpd.out";
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = kProgram;
    std::string argument = config;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const int spawned = posix_spawn(&pid_, kProgram, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        pid_ = -1;
        problem_ = "cannot start vsftpd";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (testsupport::LoopbackPortAccepts(port)) {
            port_ = port;
            return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it exited: the port was taken, or worse
            pid_ = -1;
            std::ifstream in(output);
            problem_.assign(std::istreambuf_iterator<char>(in), {});
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem_ = "vsftpd did not accept connections within 20 s";
    Stop();
    return false;
}

void VsftpdServer::Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);  // the listener and the sessions it forked
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

VsftpdServer::~VsftpdServer() {
    Stop();
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

}  // namespace testenv
