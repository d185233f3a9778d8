#include "client/core/TextCase.h"
#include "platform/os/Utf8.h"

namespace {

char32_t LowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 32;             // À..Þ except ×
    if (c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x178) {          // Latin Extended-A
        const bool evenUpper = (c < 0x138) || (c >= 0x14A && c < 0x178);
        if (evenUpper ? (c % 2 == 0) : (c % 2 == 1)) return c + 1;
        return c;
    }
    if (c == 0x178) return 0xFF;  // Ÿ
    return c;
}

} // namespace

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
