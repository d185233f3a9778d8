#pragma once
// Salted slow password hashes (PBKDF2-HMAC-SHA256) with their parameters stored alongside:
// "pbkdf2_sha256$<iterations>$<salt base64>$<hash base64>", 16-byte salt, 32-byte hash.

#include <string>

namespace platform::os {

inline constexpr int kPasswordHashIterations = 600000;
// Stored iteration counts outside this range are refused: too weak, or a way to stall sign-in.
inline constexpr int kMinPasswordHashIterations = 1000;
inline constexpr int kMaxPasswordHashIterations = 10000000;

// Throws std::invalid_argument for an iteration count outside the range above.
std::string HashPassword(const std::string& password, int iterations = kPasswordHashIterations);
// False for a wrong password and for any text that is not a hash of this form.
bool VerifyPassword(const std::string& password, const std::string& stored);
// True for a hash of this form made with fewer iterations than new hashes get: after a
// successful check it should be replaced by a new hash of the same password.
bool PasswordHashOutdated(const std::string& stored);

// The key (Base64) that a password derives under a salt (Base64) and iteration count, of the
// size new hashes have: what the service database compares with its stored hash, so that the
// hash itself never leaves the database. Empty for a salt that is not Base64 of a stored salt's
// size or an iteration count outside the range above: no stored hash matches it.
std::string DerivePasswordKey(const std::string& password, const std::string& saltBase64,
                              int iterations);
// A new random salt (Base64) for DerivePasswordKey.
std::string NewPasswordSalt();

}  // namespace platform::os
