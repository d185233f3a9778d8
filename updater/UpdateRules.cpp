#include "updater/UpdateRules.h"

#include <sys/stat.h>
#include <cctype>
#include <charconv>
#include <stdexcept>

std::int32_t StrToInt(const std::string& text) {
    std::int32_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) {
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    }
    return value;
}

void CheckRelativeDestination(const std::string& fDest) {
    const auto refuse = [&](const char* why) {
        throw std::invalid_argument("Refusing the destination '" + fDest + "': " + why);
    };
    if (fDest.empty()) refuse("empty");
    if (fDest.front() == '/') refuse("not relative to the application folder");
    if (fDest.find('\\') != std::string::npos || fDest.find('\0') != std::string::npos)
        refuse("not a plain path");
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = fDest.find('/', start);
        const std::string part =
            fDest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            refuse("leaves or hides the application folder");
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
}

void CheckNoLinkOnTheWay(const std::string& folder, const std::string& fDest) {
    std::size_t slash = fDest.find('/');
    while (slash != std::string::npos) {
        const std::string path = folder + "/" + fDest.substr(0, slash);
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            throw std::invalid_argument("Refusing the destination '" + fDest + "': " + path +
                                        " is not a folder");
        }
        slash = fDest.find('/', slash + 1);
    }
}

std::string BareDestinationName(const std::string& fDest) {
    const std::size_t slash = fDest.find_last_of("/\\");
    return slash == std::string::npos ? fDest : fDest.substr(slash + 1);
}

namespace {

// The statement's words in capitals, up to `count`, skipping blanks and comments.
std::vector<std::string> LeadingWords(std::string_view sql, std::size_t count) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < sql.size() && words.size() < count) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.compare(i, 2, "/*") == 0) {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (std::isalpha(c) || c == '_') {
            std::string word;
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) ||
                                      sql[i] == '_' || sql[i] == '$')) {
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
            }
            words.push_back(word);
        } else {
            break;  // anything else ends the words that name the statement
        }
    }
    return words;
}

}  // namespace

std::string TransactionControl(std::string_view sql) {
    const std::vector<std::string> words = LeadingWords(sql, 2);
    if (words.empty()) return {};
    if (words[0] == "COMMIT") return "COMMIT";
    if (words[0] == "ROLLBACK" && (words.size() < 2 || words[1] != "TO")) return "ROLLBACK";
    if (words[0] == "SET" && words.size() > 1 && words[1] == "TRANSACTION")
        return "SET TRANSACTION";
    return {};
}

unsigned NewFileMode(const std::vector<unsigned char>& head) {
    const bool elf =
        head.size() >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
    const bool script = head.size() >= 2 && head[0] == '#' && head[1] == '!';
    return elf || script ? 0755u : 0644u;
}
