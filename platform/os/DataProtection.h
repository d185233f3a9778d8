#pragma once
// Per-user protection of small secrets (the stand-in for the Windows data-protection API):
// AES-256-GCM with a random key kept in a 0600 file of the user's configuration folder, whose
// path the caller gives (ProtectionKeyPath).

#include <string>

namespace platform::os {

// Returns printable text (Base64 of nonce, ciphertext and tag). Creates the key when missing.
// Throws std::runtime_error when no key can be made.
std::string Protect(const std::string& plain, const std::string& keyPath);
// Reverses Protect for the same user's key; anything that cannot be unprotected reads as empty.
std::string Unprotect(const std::string& protectedText, const std::string& keyPath);

// The key file: the variable's value when set, else `relativePath` under the configuration
// folder ($XDG_CONFIG_HOME, else ~/.config).
std::string ProtectionKeyPath(const char* variable, const std::string& relativePath);

}  // namespace platform::os
