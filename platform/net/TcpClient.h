#pragma once
// A TCP client with finite connect and read time-outs, so a silent server cannot freeze the caller.

#include "platform/net/NetError.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform::net {

class TcpClient {
public:
    // Nothing happens until Connect. Time-outs are in milliseconds.
    TcpClient(std::string host, int port, int connectTimeoutMs = 5000, int readTimeoutMs = 5000);
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Tries every address of the host within one connect time-out. Throws NetError.
    void Connect();
    // Sends all bytes; a peer that takes nothing for the read time-out is an error. Throws
    // NetError.
    void Write(const void* data, std::size_t size);
    // Returns exactly n bytes, all within one read time-out. Throws NetError when the peer closes
    // early or the time runs out.
    std::vector<unsigned char> ReadExactly(std::size_t n);
    // Closes the connection; harmless when not connected.
    void Disconnect();
    bool Connected() const { return socket_ >= 0; }

private:
    // "host:port" ("[::1]:7" for an IPv6 literal), for messages.
    std::string Where() const;
    [[noreturn]] void Fail(const std::string& what) const;
    // Waits until the socket is ready for `events` or the deadline; false on time-out.
    bool WaitFor(short events, long long deadlineMs, const char* doing) const;

    std::string host_;
    int port_;
    int connectTimeoutMs_;
    int readTimeoutMs_;
    int socket_ = -1;
};

}  // namespace platform::net
