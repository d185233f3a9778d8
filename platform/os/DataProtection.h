#pragma once
// Per-user protection of small secrets (the stand-in for the Windows data-protection API):
// AES-256-GCM with a random key kept in a 0600 file of the user's configuration folder
// ($TAVROLAN_KEY_FILE, else $XDG_CONFIG_HOME/tavrolan/protect.key, else ~/.config/tavrolan/protect.key).

#include <string>

namespace platform::os {

// Returns printable text (Base64 of nonce, ciphertext and tag). Creates the key when missing.
// Throws std::runtime_error when no key can be made.
std::string Protect(const std::string& plain);
// Reverses Protect for the same user's key; anything that cannot be unprotected reads as empty.
std::string Unprotect(const std::string& protectedText);

// The key file Protect and Unprotect use now (see above).
std::string ProtectionKeyPath();

} // namespace platform::os
