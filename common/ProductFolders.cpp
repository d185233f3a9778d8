/*
 * Ties the product's folder name and key variable to the platform's path lookups, so callers need
 * not pass them.
 */
#include "common/ProductFolders.h"

#include "platform/os/DataProtection.h"
#include "platform/os/Folders.h"

std::string ProductStateFolder() {
    return platform::os::StateFolder(kProductFolder);
}

std::string ProductProtectionKeyPath() {
    return platform::os::ProtectionKeyPath(kProtectionKeyVariable,
                                           std::string(kProductFolder) + "/protect.key");
}
