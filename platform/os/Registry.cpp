/*
 * Opens one section of a settings file as a key: OpenReadOnly checks file and section, and
 * ReadString then looks names up in the IniFile the key owns.
 */
#include "platform/os/Registry.h"

#include <sys/stat.h>

namespace platform::os {

std::optional<RegistryKey> RegistryKey::OpenReadOnly(const std::string& file,
                                                     const std::string& key) {
    struct stat info {};
    // The mode is meaningful only once stat succeeded; folders and devices are refused before
    // loading.
    if (file.empty() || stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    IniFile ini = IniFile::Load(file);
    if (!ini.HasSection(key)) return std::nullopt;
    return RegistryKey(std::move(ini), key);
}

std::string RegistryKey::ReadString(const std::string& name) const {
    return ini_.ReadString(key_, name);
}

}  // namespace platform::os
