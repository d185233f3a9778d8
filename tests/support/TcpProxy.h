#pragma once
// A loopback TCP proxy in a thread of its own: forwards an ephemeral 127.0.0.1 port to a target
// port. Stop() drops every connection and the listening socket, which looks to a client like a
// server that went away.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class TcpProxy {
public:
    explicit TcpProxy(int targetPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    int Port() const { return port_; }
    void Stop();

private:
    void Serve();
    int targetPort_;
    int port_ = 0;
    int listenFd_ = -1;
    int stopFd_ = -1;
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

} // namespace testsupport
