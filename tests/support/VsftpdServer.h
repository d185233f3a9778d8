#pragma once
// A vsftpd of the test's own on loopback, configured under a temporary folder. Anonymous logins
// land in a login folder of their own (Home()) and are not chrooted: the server's root is the
// file system's, so an absolute folder names a real path and a relative one starts at Home().
// Read-only; active and passive transfers. Stopped with the object.

#include <sys/types.h>
#include <string>

namespace testenv {

class VsftpdServer {
public:
    VsftpdServer();
    ~VsftpdServer();
    VsftpdServer(const VsftpdServer&) = delete;
    VsftpdServer& operator=(const VsftpdServer&) = delete;

    bool Running() const { return running_; }
    int Port() const { return port_; }
    // The temporary folder (absolute) holding the configuration, the log and the served files.
    const std::string& Folder() const { return folder_; }
    // The login folder.
    std::string Home() const { return folder_ + "/home"; }
    // What went wrong when it did not start.
    const std::string& Problem() const { return problem_; }

private:
    bool StartOn(int port);
    void Stop();

    std::string folder_, problem_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace testenv
