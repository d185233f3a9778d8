#pragma once
// Where the programs of this product keep their per-user files, and the variables that move them.

#include <string>

inline constexpr const char* kProductFolder = "tavrolan";
inline constexpr const char* kProtectionKeyVariable = "TAVROLAN_KEY_FILE";
inline constexpr const char* kInstallSettingsVariable = "TAVROLAN_CONF";

// The per-user state folder (saved session, updates), mode 0700.
std::string ProductStateFolder();
// The key file that protects the saved password.
std::string ProductProtectionKeyPath();
