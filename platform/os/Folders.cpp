/*
 * Answers who and where the program is: host name, program name and the user's folders. For the
 * host name and the folders, environment variables come first, then a fallback from the system or
 * under the home folder, so the folder functions may all end in HomeFolder, which throws when no
 * home is known. DocumentsFolder and StateFolder also create what they return. Nothing is cached,
 * so a changed environment shows at the next call.
 */
#include "platform/os/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace platform::os {

namespace fs = std::filesystem;

namespace {

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// XDG base folders: a relative value is invalid and ignored.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const std::string value = EnvOrEmpty(variable);
    if (!value.empty() && value.front() == '/') return value;
    return HomeFolder() + "/" + fallbackUnderHome;
}

// A file that cannot be opened reads as empty text, in which ParseUserDirsEntry finds no entry.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The quoted value of a user-dirs.dirs line: backslash takes the next character literally.
std::optional<std::string> Unquote(std::string_view value) {
    if (value.empty() || value.front() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') return out;
        // A backslash before a quote adds the quote instead of ending the value. A backslash as
        // the last character is kept, but the value then lacks its closing quote and is refused.
        if (c == '\\' && i + 1 < value.size()) {
            out += value[++i];
            continue;
        }
        out += c;
    }
    return std::nullopt;  // no closing quote
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

}  // namespace

std::string ComputerName() {
    const std::string fromEnvironment = EnvOrEmpty("COMPUTERNAME");
    if (!fromEnvironment.empty()) return fromEnvironment;
    // The array starts zeroed and its last byte is withheld from gethostname, so even a cut name
    // ends in a null.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string HomeFolder() {
    const std::string fromEnvironment = EnvOrEmpty("HOME");
    if (!fromEnvironment.empty()) return fromEnvironment;
    // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        // pw_dir points into buffer; the returned string is a copy made before buffer goes.
        return found->pw_dir;
    }
    throw std::runtime_error("The home folder of the current user is not known");
}

std::string ConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::optional<std::string> ParseUserDirsEntry(std::string_view fileText, std::string_view key,
                                              const std::string& home) {
    std::optional<std::string> result;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        std::string_view line = TrimLeft(fileText.substr(0, end));
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);

        if (line.substr(0, key.size()) != key) continue;
        line = TrimLeft(line.substr(key.size()));
        // The key must be followed by = after optional blanks, so XDG_DOCUMENTS_DIR_OLD is not
        // taken for XDG_DOCUMENTS_DIR.
        if (line.empty() || line.front() != '=') continue;
        const std::optional<std::string> value = Unquote(TrimLeft(line.substr(1)));
        if (!value) continue;

        // With home /home/user, $HOME/Docs becomes /home/user/Docs. The character after the five
        // of $HOME must be a slash or the end, so $HOMEWORK is left out. No other variable is
        // expanded.
        if (value->rfind("$HOME", 0) == 0 && (value->size() == 5 || (*value)[5] == '/')) {
            result = home + value->substr(5);
        } else if (!value->empty() && value->front() == '/') {
            result = *value;
        }
        // A later line for the same key wins, as when the file is sourced by a shell.
    }
    return result;
}

std::string DocumentsFolder() {
    std::string folder = EnvOrEmpty("XDG_DOCUMENTS_DIR");
    if (folder.empty()) {
        const std::string home = HomeFolder();
        const std::optional<std::string> configured = ParseUserDirsEntry(
            ReadWholeFile(ConfigFolder() + "/user-dirs.dirs"), "XDG_DOCUMENTS_DIR", home);
        folder = configured ? *configured : home + "/Documents";
    }
    fs::create_directories(folder);  // throws std::filesystem::filesystem_error
    return folder;
}

std::string StateFolder(const std::string& name) {
    const std::string folder = XdgFolder("XDG_STATE_HOME", ".local/state") + "/" + name;
    // Parents get default permissions; only the program's own folder is made with 0700. EEXIST is
    // accepted because the checks below look at what is already there.
    fs::create_directories(fs::path(folder).parent_path());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::system_error(errno, std::generic_category(), "Cannot create " + folder);
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot read " + folder);
    }
    if (!S_ISDIR(info.st_mode)) {
        throw std::system_error(std::make_error_code(std::errc::not_a_directory), folder);
    }
    // The saved session lives here: no one else may look in, whatever made the folder before.
    if ((info.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot restrict " + folder);
    }
    return folder;
}

std::string ProgramName() {
    std::error_code error;
    // The link names the running program file, whatever argv[0] says.
    std::string path = fs::read_symlink("/proc/self/exe", error).string();
    if (error) return {};
    // A program file replaced while it runs reads as "<path> (deleted)".
    const std::string deleted = " (deleted)";
    // For "/opt/app/bin/viewer (deleted)" the last 10 characters go; otherwise the result would be
    // "viewer (deleted)".
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return fs::path(path).stem().string();
}

}  // namespace platform::os
