/*
 * Lowers UTF-8 text without a locale and checks whether text fits a database column. Lowering
 * passes unknown or malformed bytes through, while the column check decodes strictly and rejects
 * them.
 */
#include "client/core/TextCase.h"
#include "platform/os/Utf8.h"

namespace {

char32_t LowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 32;  // À..Þ except ×
    if (c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x138 && c != 0x149 &&
        c != 0x178) {  // Latin Extended-A
        // Capitals and small letters alternate, but which parity is the capital changes along the
        // block: U+0100 becomes U+0101, while U+0139 becomes U+013A.
        const bool evenUpper = (c < 0x138) || (c >= 0x14A && c < 0x178);
        if (evenUpper ? (c % 2 == 0) : (c % 2 == 1)) return c + 1;
        return c;
    }
    // Its small letter lies in Latin-1, outside the pairs above.
    if (c == 0x178) return 0xFF;  // Ÿ
    return c;
}

}  // namespace

std::string LowerCaseText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        // Two-byte sequences cover every letter we lower; the rest is copied unchanged.
        if (b0 >= 0xC2 && b0 <= 0xC5 && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            const char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) |
                               (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            platform::os::AppendUtf8(out, LowerCodePoint(c));
            i += 2;
        } else {
            out += static_cast<char>(b0 < 0x80 ? static_cast<char>(LowerCodePoint(b0)) : text[i]);
            ++i;
        }
    }
    return out;
}

bool FitsTextColumn(const std::string& text, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        // Tested before another character is decoded, so text of exactly maxCharacters passes and
        // one more fails.
        if (characters == maxCharacters) return false;
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (b0 < 0x80) {
            length = 1;
            c = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            c = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            c = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            c = b0 & 0x07;
        } else {
            return false;
        }
        // Keeps the continuation reads below inside the text when the last sequence is cut off.
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            c = (c << 6) | (b & 0x3F);
        }
        // E0 80 80 would decode to 0 in three bytes, and F4 90 80 80 to 0x110000; both are refused
        // here. Two-byte overlong forms already fail because C0 and C1 are not accepted as lead
        // bytes.
        if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        if (c >= 0xD800 && c <= 0xDFFF) return false;
        if (c == 0) return false;  // a NUL would cut the text short on its way to the server
        i += length;
    }
    return true;
}
