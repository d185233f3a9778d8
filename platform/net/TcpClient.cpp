/*
 * Talks to one host over a non-blocking socket, with poll supplying the waiting. Connect, Write
 * and ReadExactly each fix one deadline at their start, try the system call first and call WaitFor
 * when it cannot finish at once. The socket descriptor is the only state that changes after
 * construction: Connect sets it, Disconnect resets it to -1, and sending or receiving without it
 * fails. Errors leave as NetError with the host and port appended.
 */
#include "platform/net/TcpClient.h"

#include "platform/net/NameLookup.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform::net {

namespace {

// The steady clock does not jump when the system time is changed, so deadlines keep their length.
long long MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Never negative, because poll takes a negative time-out as "wait for ever". A passed deadline
// gives 0, which makes poll check once and return.
int RemainingMs(long long deadlineMs) {
    const long long left = deadlineMs - MonotonicMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

TcpClient::TcpClient(std::string host, int port, int connectTimeoutMs, int readTimeoutMs)
    : host_(std::move(host)),
      port_(port),
      connectTimeoutMs_(connectTimeoutMs),
      readTimeoutMs_(readTimeoutMs) {}

TcpClient::~TcpClient() {
    Disconnect();
}

std::string TcpClient::Where() const {
    const bool ipv6Literal = host_.find(':') != std::string::npos;
    return (ipv6Literal ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

void TcpClient::Fail(const std::string& what) const {
    throw NetError(what + " (" + Where() + ")");
}

bool TcpClient::WaitFor(short events, long long deadlineMs, const char* doing) const {
    while (true) {
        // The remaining time is worked out anew in each round, so repeated signals (EINTR) cannot
        // stretch the wait past the deadline.
        pollfd entry{socket_, events, 0};
        const int ready = poll(&entry, 1, RemainingMs(deadlineMs));
        // Also true when poll reports an error or a hang-up; the caller's next socket call then
        // brings out the reason.
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) Fail(std::string(doing) + " failed: " + std::strerror(errno));
    }
}

void TcpClient::Connect() {
    // A second Connect starts over with a new socket instead of leaking the old one.
    Disconnect();
    if (port_ < 1 || port_ > 65535) Fail("Invalid port");

    // The lookup counts against the connect time-out: a silent name server holds the caller no
    // longer than a silent host.
    const long long deadline = MonotonicMs() + connectTimeoutMs_;
    std::vector<HostAddress> addresses;
    try {
        addresses = LookUpHost(host_, port_, connectTimeoutMs_);
    } catch (const NetError& e) {
        // Thrown again through Fail so that the message also carries the port.
        Fail(e.what());
    }
    std::string lastError = "no address";
    for (const HostAddress& address : addresses) {
        // Non-blocking, so connect, send and recv return at once and the deadline is kept in
        // WaitFor.
        socket_ = socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket_ < 0) {
            lastError = std::strerror(errno);
            continue;
        }
        int error = 0;
        if (connect(socket_, reinterpret_cast<const sockaddr*>(&address.address), address.size) !=
            0) {
            error = errno;
            if (error == EINPROGRESS) {
                // The deadline is shared by all addresses, so once it has passed there is no time
                // left to try the next one.
                if (!WaitFor(POLLOUT, deadline, "Connecting")) {
                    Disconnect();
                    Fail("Connection timed out after " + std::to_string(connectTimeoutMs_) + " ms");
                }
                socklen_t size = sizeof error;
                // Writable only means that the attempt has ended. SO_ERROR tells how: 0 for
                // connected, otherwise the error, for example a refusal, and the loop goes on to
                // the next address.
                if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
            }
        }
        if (error == 0) return;
        // Only the last address's error reaches the final message.
        lastError = std::strerror(error);
        Disconnect();
    }
    Fail("Cannot connect: " + lastError);
}

void TcpClient::Write(const void* data, std::size_t size) {
    if (!Connected()) Fail("Not connected");
    const auto* bytes = static_cast<const unsigned char*>(data);
    // One deadline for the whole call: progress on a part of the data does not extend it.
    const long long deadline = MonotonicMs() + readTimeoutMs_;
    while (size > 0) {
        // MSG_NOSIGNAL: a peer that has gone must give an error here, not SIGPIPE.
        const ssize_t sent = send(socket_, bytes, size, MSG_NOSIGNAL);
        // The kernel may take fewer bytes than offered; the rest goes out in the next round.
        if (sent >= 0) {
            bytes += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            Fail(std::string("Sending failed: ") + std::strerror(errno));
        // The send buffer is full, so wait until the peer has made room.
        if (!WaitFor(POLLOUT, deadline, "Sending")) {
            Fail("Sending timed out after " + std::to_string(readTimeoutMs_) + " ms");
        }
    }
}

std::vector<unsigned char> TcpClient::ReadExactly(std::size_t n) {
    if (!Connected()) Fail("Not connected");
    std::vector<unsigned char> buffer(n);
    std::size_t filled = 0;
    const long long deadline = MonotonicMs() + readTimeoutMs_;
    while (filled < n) {
        // Tried before any wait, so data that has already arrived is taken without a poll.
        const ssize_t got = recv(socket_, buffer.data() + filled, n - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
            continue;
        }
        // Zero means an orderly close by the peer. It cannot stem from an empty request, since the
        // loop runs only while bytes are missing.
        if (got == 0) {
            Fail("Connection closed by the peer after " + std::to_string(filled) + " of " +
                 std::to_string(n) + " bytes");
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            Fail(std::string("Receiving failed: ") + std::strerror(errno));
        if (!WaitFor(POLLIN, deadline, "Receiving")) {
            Fail("No answer within " + std::to_string(readTimeoutMs_) + " ms (" +
                 std::to_string(filled) + " of " + std::to_string(n) + " bytes)");
        }
    }
    return buffer;
}

void TcpClient::Disconnect() {
    if (socket_ >= 0) {
        close(socket_);
        // Forgotten at once, so a second call, such as the destructor's, does not close a
        // descriptor number that has since been given to something else.
        socket_ = -1;
    }
}

}  // namespace platform::net
