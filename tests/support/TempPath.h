#pragma once
// Files and folders of a test in the temporary folder, named so that no other process can have
// the same: the system makes the name and the file at once. A name built from the process id is
// not enough: processes of two pid namespaces (two containers) that share the temporary folder
// have the same ids.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// A new empty file "<stem>-XXXXXX<suffix>" in the temporary folder; its path.
inline std::string UniqueTempFile(const std::string& stem, const std::string& suffix = "") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (stem + "-XXXXXX" + suffix)).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) throw std::runtime_error("cannot make a file like " + pattern);
    close(fd);
    return name.data();
}

// A new empty folder "<stem>-XXXXXX" in the temporary folder; its path.
inline std::string UniqueTempFolder(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    return name.data();
}

}  // namespace testsupport
