/*
 * Builds the device screen's two captions from the texts it is given.
 */
#include "client/core/DeviceCaptions.h"

#include <algorithm>
#include <cctype>

std::string VersionCaption(const std::string& appVersion) {
    const bool number = appVersion.size() >= 6 && appVersion.size() <= 9 &&
                        std::all_of(appVersion.begin(), appVersion.end(),
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
    if (!number) return "Version " + appVersion;
    const long value = std::stol(appVersion);
    // 100129 gives 1, then 129 / 1000 = 0, then 129. Parts are not padded, so 100005 reads 1.0.5.
    // The limit of nine digits also keeps stol within a 32-bit long.
    return "Version " + std::to_string(value / 100000) + "." +
           std::to_string(value % 100000 / 1000) + "." + std::to_string(value % 1000);
}

std::string PlatformCaption(const std::string& kernelType) {
    std::string name = kernelType;
    if (kernelType == "linux") name = "Linux";
    if (kernelType == "winnt") name = "Windows";
    if (kernelType == "darwin") name = "macOS";
    if (name.empty()) name = "Unknown";
    return name + " Desktop";
}
