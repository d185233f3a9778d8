#pragma once
// A read-only stand-in for a registry key: one section of a settings file. The key opens only
// when the file and the section exist; a missing value reads as empty text.

#include "platform/os/IniFile.h"

#include <optional>
#include <string>

namespace platform::os {

class RegistryKey {
public:
    // nullopt when `file` is empty, cannot be read, or has no section named `key`.
    static std::optional<RegistryKey> OpenReadOnly(const std::string& file, const std::string& key);

    std::string ReadString(const std::string& name) const;

private:
    RegistryKey(IniFile ini, std::string key) : ini_(std::move(ini)), key_(std::move(key)) {}
    IniFile ini_;
    std::string key_;
};

}  // namespace platform::os
