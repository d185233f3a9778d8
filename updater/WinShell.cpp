/*
 * Resolves the running program's link, then cuts the path after its last slash.
 */
#include "updater/WinShell.h"

#include <filesystem>
#include <system_error>

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramDirectory() {
    std::error_code error;
    // Passing error turns a failed read into an empty result instead of an exception.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : FolderOf(self.string());
}
