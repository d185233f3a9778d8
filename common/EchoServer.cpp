/*
 * Checks a server by sending it a fixed greeting and comparing the decoded answer with what was
 * sent. Both converters go through code points: UTF-8 is read one code point at a time and written
 * as one or two 16-bit units, and the way back joins surrogate pairs again. Malformed input turns
 * into U+FFFD on either side, so a garbled answer simply compares unequal, while a network failure
 * takes a separate path through the callback.
 */
#include "common/EchoServer.h"
#include "platform/os/Utf8.h"

#include "platform/net/TcpClient.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUnit(std::vector<unsigned char>& out, std::uint16_t unit) {
    out.push_back(static_cast<unsigned char>(unit & 0xFF));
    out.push_back(static_cast<unsigned char>(unit >> 8));
}

// Reads one code point at `i` and moves past it; malformed sequences read as U+FFFD and skip one
// byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut off by the end of the text stops here, which keeps the reads of text[i + k]
    // below inside the view.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read afresh:
            // C3 41 gives U+FFFD and then "A".
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF. C0 80 would decode to 0, which
    // is below the two-byte minimum of 0x80.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return c;
}

}  // namespace

std::vector<unsigned char> EncodeUtf16Le(std::string_view utf8) {
    std::vector<unsigned char> out;
    // Two bytes out for each byte in is the upper bound: ASCII grows from 1 to 2, a four-byte
    // sequence stays at 4.
    out.reserve(utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        if (c < 0x10000) {
            AppendUnit(out, static_cast<std::uint16_t>(c));
        } else {
            // U+1F600 leaves the offset 0xF600; its upper ten bits give 0xD83D and its lower ten
            // give 0xDE00.
            const char32_t offset = c - 0x10000;
            AppendUnit(out, static_cast<std::uint16_t>(0xD800 | (offset >> 10)));
            AppendUnit(out, static_cast<std::uint16_t>(0xDC00 | (offset & 0x3FF)));
        }
    }
    return out;
}

std::string DecodeUtf16Le(const std::vector<unsigned char>& bytes) {
    std::string out;
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t k) {
        return static_cast<char32_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t unit = unitAt(k);
        if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units) {
            const char32_t low = unitAt(k + 1);
            // The second unit is consumed only when it completes the pair. Otherwise the next
            // round reads it by itself, so D800 0041 gives U+FFFD and then "A".
            if (low >= 0xDC00 && low <= 0xDFFF) {
                platform::os::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        platform::os::AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    if (bytes.size() % 2 != 0) platform::os::AppendUtf8(out, kReplacement);
    return out;
}

bool EchoServer(const std::string& host, int port, const std::function<void()>& onNetworkError) {
    return EchoServer(host, port, kEchoConnectTimeoutMs, kEchoReadTimeoutMs, onNetworkError);
}

bool EchoServer(const std::string& host, int port, int connectTimeoutMs, int readTimeoutMs,
                const std::function<void()>& onNetworkError) {
    static constexpr std::string_view kGreeting = "Hello";
    const std::vector<unsigned char> greeting = EncodeUtf16Le(kGreeting);
    std::string answer;
    bool networkFailed = false;
    try {
        platform::net::TcpClient client(host, port, connectTimeoutMs, readTimeoutMs);
        client.Connect();
        client.Write(greeting.data(), greeting.size());
        answer = DecodeUtf16Le(client.ReadExactly(greeting.size()));
        client.Disconnect();
    } catch (const platform::net::NetError&) {
        networkFailed = true;
    }
    // The callback runs outside the try block, after the client is destroyed, so a NetError thrown
    // by the callback reaches the caller.
    if (networkFailed) {
        if (onNetworkError) onNetworkError();
        return false;
    }
    return answer == kGreeting;
}
