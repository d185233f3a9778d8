#pragma once
// The reachability check: the service's server is reachable when its TCP echo gives back "Hello".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kEchoConnectTimeoutMs = 5000;
inline constexpr int kEchoReadTimeoutMs = 5000;

// Sends "Hello" as UTF-16LE and expects the same 10 bytes back. A network failure (no route,
// refused, closed early, time-out) calls onNetworkError, when given, and gives false; an answer
// that differs gives false without calling it.
bool EchoServer(const std::string& host, int port,
                const std::function<void()>& onNetworkError = {});
bool EchoServer(const std::string& host, int port, int connectTimeoutMs, int readTimeoutMs,
                const std::function<void()>& onNetworkError = {});

// UTF-8 text to UTF-16 little-endian bytes; malformed UTF-8 becomes U+FFFD.
std::vector<unsigned char> EncodeUtf16Le(std::string_view utf8);
// UTF-16 little-endian bytes to UTF-8 text; an unpaired surrogate or an odd last byte becomes
// U+FFFD.
std::string DecodeUtf16Le(const std::vector<unsigned char>& bytes);
