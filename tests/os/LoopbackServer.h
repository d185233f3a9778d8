#pragma once

#include "tests/support/LoopbackPort.h"
// A one-thread TCP server on an ephemeral 127.0.0.1 port that plays a scripted peer.
// Every wait is bounded by the server's own stop signal, so a test never hangs on it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testenv {

// One accepted connection, as the scripted peer sees it.
class PeerConnection {
public:
    PeerConnection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}

    // Up to n bytes: returns early when the client closes or the server stops.
    std::vector<unsigned char> Read(std::size_t n) {
        std::vector<unsigned char> data;
        unsigned char buffer[256];
        while (data.size() < n && WaitReadable()) {
            const ssize_t got = recv(fd_, buffer, std::min(sizeof buffer, n - data.size()), 0);
            if (got <= 0) break;
            data.insert(data.end(), buffer, buffer + got);
        }
        return data;
    }
    // False when the client has gone.
    bool Send(const std::vector<unsigned char>& bytes) {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    bool SendText(const std::string& text) {
        return Send(std::vector<unsigned char>(text.begin(), text.end()));
    }
    // True once the server is being stopped: a script that runs long checks it.
    bool Stopping() const {
        pollfd entry{stopFd_, POLLIN, 0};
        return poll(&entry, 1, 0) > 0;
    }
    // Holds the connection open without a word until the client goes or the server stops.
    void StaySilent() {
        unsigned char buffer[256];
        while (WaitReadable() && recv(fd_, buffer, sizeof buffer, 0) > 0) {
        }
    }

    // The same with no time limit of its own: longer than any bound a test may set, until the
    // client goes or the server stops.
    void StaySilentUntilStopped() {
        unsigned char buffer[256];
        while (true) {
            pollfd entries[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (poll(entries, 2, -1) <= 0 || (entries[1].revents & POLLIN)) return;
            if (recv(fd_, buffer, sizeof buffer, 0) <= 0) return;
        }
    }

private:
    bool WaitReadable() {
        pollfd entries[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(entries, 2, 10000) <= 0) return false;
        return (entries[1].revents & POLLIN) == 0;
    }
    int fd_;
    int stopFd_;
};

class LoopbackServer {
public:
    using Script = std::function<void(PeerConnection&)>;

    // Accepts connections one after another and runs the script on each.
    explicit LoopbackServer(Script script) : script_(std::move(script)) {
        stopFd_ = eventfd(0, EFD_CLOEXEC);
        if (stopFd_ < 0) throw std::runtime_error("cannot start the loopback server");
        try {
            listenFd_ = testsupport::ListenOnLoopback(8, port_);
        } catch (...) {
            Close();
            throw;
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = write(stopFd_, &one, sizeof one);
        thread_.join();
        Close();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    int Connections() const { return connections_; }

private:
    void Serve() {
        while (true) {
            pollfd entries[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (poll(entries, 2, 30000) <= 0 || (entries[1].revents & POLLIN)) return;
            const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            ++connections_;
            PeerConnection peer(client, stopFd_);
            script_(peer);
            close(client);
        }
    }
    void Close() {
        if (listenFd_ >= 0) close(listenFd_);
        if (stopFd_ >= 0) close(stopFd_);
        listenFd_ = stopFd_ = -1;
    }

    Script script_;
    int listenFd_ = -1;
    int stopFd_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

using testsupport::UnusedLoopbackPort;

}  // namespace testenv
