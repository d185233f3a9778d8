#pragma once
// FTP downloads over libcurl: one session (connection and login) reused for every transfer.
// Files travel as binary (image) data; active mode unless passive is asked for.

#include "platform/net/NetError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::net {

struct FtpSettings {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;  // given to libcurl as an option, never put in a URL
    bool passive = false;
    long connectTimeoutSeconds = 30;  // the name lookup included
    // A transfer slower than leastBytesPerSecond for stallTimeoutSeconds is an error: a server
    // that trickles a byte a second is as good as silent.
    long leastBytesPerSecond = 1024;
    long stallTimeoutSeconds = 30;
    long replyTimeoutSeconds = 30;   // one control reply, however it trickles
    long totalTimeoutSeconds = 600;  // each transfer (the log-in too) as a whole; 0: no limit
    bool ipv4Only = false;           // resolve the host to IPv4 addresses only
    // Asked many times a second during every transfer; true ends it with a NetError saying so.
    std::function<bool()> abortRequested;
};

class FtpClient {
public:
    explicit FtpClient(FtpSettings settings);
    ~FtpClient();  // disconnects
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Connects and logs in. Throws NetError (unreachable, login refused).
    void Connect();
    bool Connected() const { return connected_; }
    // Remote folder for the following fetches: from the server's root when it starts with "/",
    // else from the login folder. Throws NetError when it does not exist.
    void ChangeFolder(const std::string& folder);
    // Fetches `remoteName` from the current folder into the open local file `localPath`
    // (created or truncated). Throws NetError; the local file may then hold part of the data.
    void Fetch(const std::string& remoteName, const std::string& localPath);
    // The same, handing the bytes to `sink` as they arrive. An exception from the sink ends the
    // transfer and leaves Fetch as it was thrown.
    using Sink = std::function<void(const unsigned char* bytes, std::size_t size)>;
    void Fetch(const std::string& remoteName, const Sink& sink);

    // Called during each fetch with the bytes received so far and the size (0 while unknown);
    // runs on the caller's thread, inside Fetch.
    std::function<void(std::uint64_t received, std::uint64_t total)> OnProgress;

private:
    std::string Url(const std::string& remoteName) const;
    void Perform(const std::string& url, const char* what, bool reportProgress = false);
    void Transfer(const std::string& remoteName, const Sink& sink);

    FtpSettings settings_;
    std::string folder_;
    int Run(void* easy);

    void* curl_ = nullptr;
    void* multi_ = nullptr;
    bool connected_ = false;
};

}  // namespace platform::net
