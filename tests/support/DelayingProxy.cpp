/*
 * Relays TCP connections between a loopback port and a target port, passing the bytes on after a
 * fixed delay each way. One thread accepts clients and builds a Link for each, with one Direction
 * towards the server and one back. In a Direction a reader thread queues chunks and a sender
 * thread empties the queue, both under one mutex. The proxy owns the sockets and closes those of a
 * link only after the threads that use them have been joined.
 */
#include "tests/support/DelayingProxy.h"

#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <string>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

int ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = LoopbackAddress(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Without this, small writes could be held back and add to the chosen delay.
void NoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// One direction: a reader takes chunks as they come and stamps them; a sender passes each one on
// once its delay is over, in order. An end on either side closes the direction.
class Direction {
public:
    Direction(int from, int to, std::chrono::milliseconds delay)
        : from_(from), to_(to), delay_(delay) {
        reader_ = std::thread([this] { Read(); });
        sender_ = std::thread([this] { Send(); });
    }
    ~Direction() {
        Stop();
        reader_.join();
        sender_.join();
    }
    // Shutting down the sockets wakes a blocked recv or send, and the notification wakes a waiting
    // sender. Queued chunks are dropped. It may run twice: from ~Link and from the destructor.
    void Stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        ::shutdown(from_, SHUT_RDWR);
        ::shutdown(to_, SHUT_RDWR);
        changed_.notify_all();
    }

private:
    void Read() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(from_, buffer, sizeof buffer, 0);
            std::lock_guard lock(mutex_);
            if (n <= 0 || stopped_) {
                ended_ = true;
                changed_.notify_all();
                return;
            }
            // Stamped on arrival, so delays do not add up: with 50 ms, chunks arriving at 0 and 10
            // ms leave at 50 and 60.
            chunks_.push_back({Clock::now() + delay_, std::string(buffer, static_cast<size_t>(n))});
            changed_.notify_all();
        }
    }
    void Send() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopped_ || ended_ || !chunks_.empty(); });
            if (stopped_) return;
            if (chunks_.empty()) break;  // the reader's end, everything passed on
            const auto due = chunks_.front().due;
            // True means stopped; false means the chunk is due.
            if (changed_.wait_until(lock, due, [&] { return stopped_; })) return;
            const std::string bytes = std::move(chunks_.front().bytes);
            chunks_.pop_front();
            // send can block, and holding the mutex would keep Stop from shutting the socket down
            // to free it.
            lock.unlock();
            const bool sent = ::send(to_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                              static_cast<ssize_t>(bytes.size());
            lock.lock();
            // The reader's end and a failed send both fall through to the half-close below.
            if (!sent) break;
        }
        ::shutdown(to_, SHUT_WR);
        ::shutdown(from_, SHUT_RD);
    }

    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    int from_;
    int to_;
    std::chrono::milliseconds delay_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> chunks_;
    bool ended_ = false;
    bool stopped_ = false;
    std::thread reader_;
    std::thread sender_;
};

}  // namespace

struct DelayingProxy::Link {
    Link(int c, int s, std::chrono::milliseconds delay)
        : client(c), server(s), up(c, s, delay), down(s, c, delay) {}
    ~Link() {
        up.Stop();
        down.Stop();
    }
    int client;
    int server;
    Direction up;
    Direction down;
};

DelayingProxy::DelayingProxy(int targetPort, std::chrono::milliseconds delayEachWay)
    : targetPort_(targetPort), delay_(delayEachWay) {
    listenFd_ = ListenOnLoopback(16, port_);
    acceptor_ = std::thread([this] { Accept(); });
}

DelayingProxy::~DelayingProxy() {
    // The acceptor is joined before the links are touched, so none is added while they are taken
    // down.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listenFd_);
    std::lock_guard lock(mutex_);
    for (auto& link : links_) {
        const int client = link->client;
        const int server = link->server;
        link.reset();  // joins both directions
        ::close(client);
        ::close(server);
    }
}

void DelayingProxy::Accept() {
    for (;;) {
        // The wait ends after 200 ms at most, so stopping_ is seen even without a client.
        pollfd pf{listenFd_, POLLIN, 0};
        if (::poll(&pf, 1, 200) < 0 || stopping_) return;
        if (!(pf.revents & POLLIN)) continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (stopping_) return;
            continue;
        }
        const int server = ConnectTo(targetPort_);
        if (server < 0) {
            ::close(client);
            continue;
        }
        NoDelay(client);
        NoDelay(server);
        std::lock_guard lock(mutex_);
        links_.push_back(std::make_unique<Link>(client, server, delay_));
    }
}

}  // namespace testsupport
