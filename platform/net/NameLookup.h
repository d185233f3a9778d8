#pragma once
// Host name lookups that end at a deadline. The system's lookup cannot be interrupted, so it runs
// on a thread of its own; a caller that gives up returns at its deadline and leaves the lookup to
// end there by itself, holding nothing the caller or the program's exit waits for.

#include "platform/net/NetError.h"

#include <sys/socket.h>

#include <string>
#include <vector>

namespace platform::net {

struct HostAddress {
    sockaddr_storage address{};
    socklen_t size = 0;
    int family = AF_UNSPEC;
    std::string text;  // the numeric form, "127.0.0.1" or "::1"
};

// The stream addresses of `host` with `port`, in the system's order, found within `timeoutMs`
// (at least 1 ms). A numeric address is answered at once. While a lookup that some caller already
// gave up on is still unanswered, a new call for the same host fails at once too: the name server
// has already been given a full time-out. Throws NetError naming the host.
std::vector<HostAddress> LookUpHost(const std::string& host, int port, int timeoutMs,
                                    bool ipv4Only = false);

}  // namespace platform::net
