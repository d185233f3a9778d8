/*
 * Decides whether a text may stand as the host in a media address, by its form alone and without
 * looking the name up. A text passes as dot-separated labels or as a bracketed IPv6 address. The
 * throwing variant hands an accepted host straight back, so a caller can check and use it in one
 * step.
 */
#include "client/core/MediaHost.h"

#include <arpa/inet.h>

#include <stdexcept>

namespace {

constexpr std::size_t kMaxHostLength = 253;
constexpr std::size_t kMaxLabelLength = 63;
constexpr std::size_t kMaxShownLength = 80;

bool IsLabelChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// A dotted IPv4 address passes here too, as labels made of digits. An empty label fails, so
// "a..b", ".a" and "a." are all refused.
bool IsHostName(const std::string& host) {
    if (host.empty() || host.size() > kMaxHostLength) return false;
    std::string::size_type start = 0;
    for (;;) {
        const auto dot = host.find('.', start);
        const std::string label =
            host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (label.empty() || label.size() > kMaxLabelLength || label.front() == '-' ||
            label.back() == '-')
            return false;
        for (const unsigned char c : label)
            if (!IsLabelChar(c)) return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

bool IsBracketedIPv6(const std::string& host) {
    // The shortest address is "[::]", four characters.
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    const std::string inner = host.substr(1, host.size() - 2);
    in6_addr address{};
    return inet_pton(AF_INET6, inner.c_str(), &address) == 1;
}

}  // namespace

bool IsMediaHost(const std::string& host) {
    return IsHostName(host) || IsBracketedIPv6(host);
}

// Returns a reference to the argument itself, so the caller's string must outlive the result.
const std::string& CheckedMediaHost(const std::string& host) {
    if (IsMediaHost(host)) return host;
    std::string shown = host.substr(0, kMaxShownLength);
    if (host.size() > kMaxShownLength) shown += "...";
    throw std::runtime_error(
        "The media server of this event is not set correctly: the setting Media_Host \"" + shown +
        "\" is not a host name or address. Nothing was sent to it.");
}
