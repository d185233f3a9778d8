/*
 * Serves canned HTTP answers on a loopback port. The constructor opens the listening socket and an
 * eventfd, then starts the thread, which waits on both; the destructor signals the eventfd, joins
 * the thread and only then closes the descriptors. The test sets the answer and reads the request
 * lines under one mutex, which the thread takes once it has read a request, so an answer set
 * before a request is sent applies to it.
 */
#pragma once
// A loopback web server in a thread of its own that answers every GET with one fixed status and
// body, or, when silent, takes the connection and never answers. It keeps the request lines.

#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace videotest {

class ListServer {
public:
    ListServer() {
        listenFd_ = testsupport::ListenOnLoopback(8, port_);
        stopFd_ = ::eventfd(0, EFD_CLOEXEC);
        // Started last, because Serve uses both descriptors from its first step.
        thread_ = std::thread([this] { Serve(); });
    }
    ~ListServer() {
        // An eventfd takes exactly eight bytes, and a value above zero makes it readable.
        const uint64_t one = 1;
        (void)!::write(stopFd_, &one, sizeof one);
        // After the join nobody else touches held_ or the descriptors, so no lock is needed.
        thread_.join();
        for (const int fd : held_) ::close(fd);
        ::close(listenFd_);
        ::close(stopFd_);
    }
    ListServer(const ListServer&) = delete;
    ListServer& operator=(const ListServer&) = delete;

    int Port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void Answer(int status, const std::string& body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = body;
        silent_ = false;
    }
    void BeSilent() {
        std::lock_guard lock(mutex_);
        silent_ = true;
    }
    std::vector<std::string> RequestLines() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        for (;;) {
            pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            // The eventfd is never read and so stays readable: a stop noticed while reading a
            // client is seen here again.
            if (fds[1].revents != 0) return;
            const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string request;
            char buffer[4096];
            // Reads up to the blank line that ends the headers. A client that closes or sends
            // nothing for five seconds ends the loop too, and what came is still recorded.
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd in[2] = {{client, POLLIN, 0}, {stopFd_, POLLIN, 0}};
                if (::poll(in, 2, 5000) <= 0 || in[1].revents != 0) break;
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            std::lock_guard lock(mutex_);
            requests_.push_back(request.substr(0, request.find("\r\n")));
            if (silent_) {
                held_.push_back(client);  // open and unanswered until the server goes
                continue;
            }
            const std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                                      " X\r\nContent-Length: " + std::to_string(body_.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body_;
            (void)!::write(client, reply.data(), reply.size());
            ::close(client);
        }
    }

    int listenFd_ = -1;
    int stopFd_ = -1;
    int port_ = 0;
    // Guards the answer, the silent flag and the request lines.
    mutable std::mutex mutex_;
    int status_ = 200;
    std::string body_;
    bool silent_ = false;
    std::vector<std::string> requests_;
    // Owned here and closed by the destructor.
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace videotest
