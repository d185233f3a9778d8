/*
 * Converts bytes to padded Base64 text and back, three bytes to four characters at a time, through
 * a 24-bit group. The encoder picks characters from the alphabet by position; the decoder uses the
 * reverse table built from the same alphabet, so the two cannot drift apart. Decoding is strict
 * and gives no value at the first fault it meets, dropping what it had decoded so far.
 */
#include "platform/os/Base64.h"

#include <array>
#include <cstdint>

namespace platform::os {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kInvalid = -1;

// One entry for each possible byte, so looking up a character needs no range check. Characters
// outside the alphabet, '=' among them, stay kInvalid.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64Encode(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu".
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(group >> 18) & 0x3F];
        out += kAlphabet[(group >> 12) & 0x3F];
        out += kAlphabet[(group >> 6) & 0x3F];
        out += kAlphabet[group & 0x3F];
    }
    const std::size_t rest = size - i;
    if (rest == 1) {
        // Eight bits fill one character and part of a second, whose low four bits stay zero: "M"
        // gives 19 and 16, so "TQ==".
        const std::uint32_t group = bytes[i] << 16;
        out += kAlphabet[(group >> 18) & 0x3F];
        out += kAlphabet[(group >> 12) & 0x3F];
        out += "==";
    } else if (rest == 2) {
        // Sixteen bits need three characters, the last with two zero bits: "Ma" gives 19, 22 and
        // 4, so "TWE=".
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(group >> 18) & 0x3F];
        out += kAlphabet[(group >> 12) & 0x3F];
        out += kAlphabet[(group >> 6) & 0x3F];
        out += '=';
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}

std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Counts at most two; a further '=' before them is looked up like any character and rejected.
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        const std::size_t groupPadding = lastGroup ? padding : 0;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Shifted for padding positions too, so the first byte is always in bits 16 to 23:
            // "TQ==" gives 0x4D0000.
            group <<= 6;
            if (k >= 4 - groupPadding) continue;  // a padding position
            const std::int8_t value = kDecodeTable[static_cast<unsigned char>(text[i + k])];
            if (value == kInvalid) return std::nullopt;  // includes '=' in the middle
            group |= static_cast<std::uint32_t>(value);
        }
        out.push_back(static_cast<unsigned char>(group >> 16));
        if (groupPadding == 2) {
            // Keeps one text for each byte sequence: "TR==" gives 0x4D1000, the same first byte as
            // "TQ==", and is refused for the bits left over.
            if ((group & 0xFFFF) != 0) return std::nullopt;  // spare bits must be zero
            break;
        }
        out.push_back(static_cast<unsigned char>(group >> 8));
        if (groupPadding == 1) {
            // The same rule for two bytes: "TWE=" leaves 0x00 here, while "TWF=" leaves 0x40 and
            // is refused.
            if ((group & 0xFF) != 0) return std::nullopt;
            break;
        }
        out.push_back(static_cast<unsigned char>(group));
    }
    return out;
}

}  // namespace platform::os
