/*
 * Accepts loopback clients, opens a connection to the target port for each and copies bytes both
 * ways until a side ends or fails. The connections' sockets belong to the thread running Serve();
 * other threads reach it through two eventfds, one to end it and one to make it look at a request.
 * Deafen() leaves its request under mutex_, wakes the loop and waits for a new round, whereas
 * DeafenAfter() arms a countdown that the forwarding step runs down. Stop() joins the thread
 * before closing the listening socket.
 */
#include "tests/support/TcpProxy.h"

#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

namespace testsupport {

namespace {

int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copying a Pair copies descriptor numbers only, and nothing closes them on destruction: Serve()
// closes each pair once, when it drops it.
struct Pair {
    int client;
    int server;
    bool dropReplies = false;
    bool dropRequests = false;
};

}  // namespace

TcpProxy::TcpProxy(int targetPort) : targetPort_(targetPort) {
    listenFd_ = ListenOnLoopback(16, port_);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { Serve(); });
}

TcpProxy::~TcpProxy() {
    Stop();
    ::close(stopFd_);
    ::close(wakeFd_);
}

void TcpProxy::Deafen(Deaf what) {
    std::unique_lock lock(mutex_);
    deafenRequested_ = 1 + static_cast<int>(what);
    // Read under the lock, so the loop cannot count the round that serves this request before the
    // wait begins.
    const int round = deafenRound_;
    const uint64_t one = 1;
    // Cuts the poll short; if the write fails, the loop still finds the request when its 1000 ms
    // poll times out.
    if (::write(wakeFd_, &one, sizeof one) < 0) {
    }
    applied_.wait(lock, [&] { return deafenRound_ != round || stopped_; });
}

void TcpProxy::DeafenAfter(int requests, Deaf what) {
    std::lock_guard lock(mutex_);
    deafenAfter_ = requests;
    deafenArmed_ = 1 + static_cast<int>(what);
}

void TcpProxy::Stop() {
    // The destructor calls this again after an explicit Stop(); the exchange keeps listenFd_ from
    // being closed twice.
    if (stopped_.exchange(true)) return;
    const uint64_t one = 1;
    if (::write(stopFd_, &one, sizeof one) < 0) {
    }
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

// One thread polls the listening socket and every pair; bytes are copied as they come.
void TcpProxy::Serve() {
    std::vector<Pair> pairs;
    auto closePair = [](Pair& p) {
        ::shutdown(p.client, SHUT_RDWR);
        ::close(p.client);
        ::close(p.server);
    };
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (deafenRequested_) {
                for (auto& p : pairs) {
                    p.dropReplies = true;
                    // Replies is stored as 1 and Both as 2, so only 2 drops requests too.
                    p.dropRequests = deafenRequested_ == 1 + static_cast<int>(Deaf::Both);
                }
                deafenRequested_ = 0;
                ++deafenRound_;
                applied_.notify_all();
            }
        }
        std::vector<pollfd> fds{{stopFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        for (const auto& p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 1000) < 0) continue;
        if (fds[0].revents & POLLIN) break;
        if (fds[2].revents & POLLIN) {
            uint64_t count = 0;
            if (::read(wakeFd_, &count, sizeof count) < 0) {
            }
            // Back to the top, where the request is applied before more bytes are copied; poll
            // reports waiting data again.
            continue;
        }
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = ConnectLoopback(targetPort_);
                if (server < 0) {
                    ::close(client);
                } else {
                    pairs.push_back({client, server});
                }
            }
        }
        std::vector<Pair> alive;
        for (size_t i = 0; i < pairs.size(); ++i) {
            bool ok = true;
            for (int side = 0; side < 2 && ok; ++side) {
                const pollfd& pf = fds[3 + 2 * i + side];
                if (!(pf.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const int from = side == 0 ? pairs[i].client : pairs[i].server;
                const int to = side == 0 ? pairs[i].server : pairs[i].client;
                char buffer[65536];
                const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                const bool drop = side == 0 ? pairs[i].dropRequests : pairs[i].dropReplies;
                // A deaf direction is still read, or poll would report the same bytes forever, and
                // its end still closes the pair. A short send counts as failure.
                if (n <= 0 ||
                    (!drop && ::send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n))
                    ok = false;
                if (ok && side == 0 && !drop) {
                    ++forwarded_;
                    std::lock_guard lock(mutex_);
                    // Armed with 2, the first chunk leaves 1 and the second 0, which deafens after
                    // that chunk was sent.
                    if (deafenArmed_ && --deafenAfter_ <= 0) {
                        const bool both = deafenArmed_ == 1 + static_cast<int>(Deaf::Both);
                        // Pairs already handled in this pass live on as copies in alive, the
                        // others are still to be copied from pairs, so both lists need the flags.
                        for (std::vector<Pair>* list : {&pairs, &alive}) {
                            for (auto& p : *list) {
                                p.dropReplies = true;
                                p.dropRequests = both;
                            }
                        }
                        deafenArmed_ = 0;
                    }
                }
            }
            if (ok) {
                alive.push_back(pairs[i]);
            } else {
                closePair(pairs[i]);
            }
        }
        pairs = alive;
    }
    for (auto& p : pairs) closePair(p);
    // Taking the lock means a Deafen() caller either sees stopped_ or is already waiting and gets
    // this notification.
    std::lock_guard lock(mutex_);
    applied_.notify_all();
}

}  // namespace testsupport
