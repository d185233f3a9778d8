#pragma once
// A loopback TCP proxy in a thread of its own: forwards an ephemeral 127.0.0.1 port to a target
// port. Stop() drops every connection and the listening socket, which looks to a client like a
// server that went away. Deafen() leaves the connections open now without answers (a stuck server
// or a dead network), while new connections go through as before.

#include <atomic>
#include <condition_variable>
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
    enum class Deaf { Replies, Both };
    // From now on the connections open now drop what the server sends (Replies: what the client
    // sends still reaches the server) or everything (Both). Returns once in force.
    void Deafen(Deaf what);
    // The same in the middle of a call: the next `requests` chunks the client sends still reach
    // the server, and right after the last of them every connection goes deaf. Returns at once.
    void DeafenAfter(int requests, Deaf what);
    // Chunks the client sent through the proxy so far.
    int RequestsForwarded() const { return forwarded_; }

private:
    void Serve();
    int targetPort_;
    int port_ = 0;
    int listenFd_ = -1;
    int stopFd_ = -1;
    std::atomic<bool> stopped_{false};
    int wakeFd_ = -1;
    std::mutex mutex_;
    std::condition_variable applied_;
    int deafenRequested_ = 0;  // 0: none, else 1 + Deaf
    int deafenRound_ = 0;
    int deafenAfter_ = 0;  // requests still to forward before deafening, when armed
    int deafenArmed_ = 0;  // 0: none, else 1 + Deaf
    std::atomic<int> forwarded_{0};
    std::thread thread_;
};

}  // namespace testsupport
