#include "platform/os/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::os {

namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

IniFile IniFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str());
}

IniFile IniFile::Parse(const std::string& text) {
    IniFile ini;
    std::istringstream lines(text);
    std::string line;
    Section* current = nullptr;
    while (std::getline(lines, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            const std::string name = Trim(t.substr(1, t.size() - 2));
            auto it = std::find_if(ini.sections_.begin(), ini.sections_.end(),
                                   [&](const Section& s) { return SameName(s.name, name); });
            if (it == ini.sections_.end()) {
                ini.sections_.push_back({name, {}});
                current = &ini.sections_.back();
            } else {
                current = &*it;
            }
            continue;
        }
        const auto eq = t.find('=');
        if (eq == std::string::npos || current == nullptr) continue;
        const std::string key = Trim(t.substr(0, eq));
        const std::string value = Trim(t.substr(eq + 1));
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const Entry& e) { return SameName(e.key, key); });
        if (it == current->entries.end()) {
            current->entries.push_back({key, value});
        } else {
            it->value = value;
        }
    }
    return ini;
}

const IniFile::Entry* IniFile::Find(const std::string& section, const std::string& key) const {
    for (const auto& s : sections_) {
        if (!SameName(s.name, section)) continue;
        for (const auto& e : s.entries) {
            if (SameName(e.key, key)) return &e;
        }
    }
    return nullptr;
}

bool IniFile::Has(const std::string& section, const std::string& key) const {
    return Find(section, key) != nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const Entry* e = Find(section, key);
    return e ? e->value : fallback;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
    const Entry* e = Find(section, key);
    if (!e || e->value.empty()) return fallback;
    try {
        size_t used = 0;
        const long v = std::stol(e->value, &used, 10);
        if (used != e->value.size()) return fallback;
        return static_cast<int>(v);
    } catch (const std::exception&) {
        return fallback;
    }
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    const Entry* e = Find(section, key);
    if (!e) return fallback;
    try {
        size_t used = 0;
        const long v = std::stol(e->value, &used, 10);
        if (used != e->value.size()) return fallback;
        return v != 0;
    } catch (const std::exception&) {
        return fallback;
    }
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    auto sit = std::find_if(sections_.begin(), sections_.end(),
                            [&](const Section& s) { return SameName(s.name, section); });
    if (sit == sections_.end()) {
        sections_.push_back({section, {}});
        sit = std::prev(sections_.end());
    }
    // A value is one line: line breaks would start new keys when read back.
    std::string clean = value;
    std::replace(clean.begin(), clean.end(), '\n', ' ');
    std::replace(clean.begin(), clean.end(), '\r', ' ');
    auto eit = std::find_if(sit->entries.begin(), sit->entries.end(),
                            [&](const Entry& e) { return SameName(e.key, key); });
    if (eit == sit->entries.end()) {
        sit->entries.push_back({key, clean});
    } else {
        eit->value = clean;
    }
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
    std::string out;
    for (const auto& s : sections_) {
        if (!out.empty()) out += "\n";
        out += "[" + s.name + "]\n";
        for (const auto& e : s.entries) out += e.key + "=" + e.value + "\n";
    }
    return out;
}

void IniFile::Save(const std::string& path, unsigned mode) const {
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) ThrowErrno("Cannot create " + tmp);
    ::fchmod(fd, mode);
    const std::string text = Text();
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw std::system_error(err, std::generic_category(), "Cannot write " + path);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw std::system_error(err, std::generic_category(), "Cannot write " + path);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw std::system_error(err, std::generic_category(), "Cannot write " + path);
    }
}

} // namespace platform::os
