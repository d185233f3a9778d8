#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding) for keys, salts and protected texts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

std::string Base64Encode(const void* data, std::size_t size);
std::string Base64Encode(std::string_view bytes);
// Only canonical padded text decodes: a wrong length, a character outside the alphabet,
// padding anywhere but the end or non-zero spare bits give no value. "" decodes to no bytes.
std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text);

}  // namespace platform::os
