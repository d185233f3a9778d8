#pragma once
// Salted slow password hashes (PBKDF2-HMAC-SHA256) with their parameters stored alongside:
// "pbkdf2_sha256$<iterations>$<salt base64>$<hash base64>", 16-byte salt, 32-byte hash.

#include <string>

namespace platform::os {

inline constexpr int kPasswordHashIterations = 100000;

std::string HashPassword(const std::string& password, int iterations = kPasswordHashIterations);
// False for a wrong password and for any text that is not a hash of this form.
bool VerifyPassword(const std::string& password, const std::string& stored);

} // namespace platform::os
