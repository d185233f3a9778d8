/*
 * Holds settings as sections and entries in vectors, in file order, with hash maps from folded
 * names to positions for lookup. Load and Parse fill them line by line, the Read methods look up
 * through Find and return the fallback on a miss, and the Write methods go through SectionNamed
 * and Put. Text turns the vectors back into file text. Writes change memory only, until Save is
 * called.
 */
#include "platform/os/IniFile.h"

#include "platform/os/AtomicFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform::os {

namespace {

// Names compare without regard to ASCII case: the folded form is the lookup key.
std::string Folded(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::string Trim(const std::string& s) {
    // Counting \r as a blank makes files with Windows line ends parse like others.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str());
}

IniFile IniFile::Parse(const std::string& text) {
    IniFile ini;
    Section* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string t = Trim(text.substr(start, end - start));
        start = end + 1;
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        // A lone bracket fails one of the two tests, so the size is at least 2 and the subtraction
        // cannot wrap.
        if (t.front() == '[' && t.back() == ']') {
            // Adding a section may move the vector's elements, but current is set anew from the
            // same call, so no old pointer is used.
            current = &ini.SectionNamed(Trim(t.substr(1, t.size() - 2)));
            continue;
        }
        // The first = splits the line, so a=b=c gives key a and value b=c. Entries before the
        // first section header are dropped.
        const auto eq = t.find('=');
        if (eq == std::string::npos || current == nullptr) continue;
        // A key given twice keeps its first place and its last value.
        Put(*current, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
    return ini;
}

// Finds the section or appends it under the given spelling, which later spellings do not change.
// The reference holds only until another section is added.
IniFile::Section& IniFile::SectionNamed(const std::string& name) {
    const auto [it, added] = sectionIndex_.try_emplace(Folded(name), sections_.size());
    if (added) sections_.push_back({name, {}, {}});
    return sections_[it->second];
}

void IniFile::Put(Section& section, const std::string& key, const std::string& value) {
    // The index holds positions, not pointers, so it stays right when the vector grows; removing
    // or reordering entries would require rebuilding it.
    const auto [it, added] = section.index.try_emplace(Folded(key), section.entries.size());
    if (added) {
        section.entries.push_back({key, value});
    } else {
        section.entries[it->second].value = value;
    }
}

// The pointer holds only until an entry is added to its section or a section to the file.
const IniFile::Entry* IniFile::Find(const std::string& section, const std::string& key) const {
    const auto s = sectionIndex_.find(Folded(section));
    if (s == sectionIndex_.end()) return nullptr;
    const Section& found = sections_[s->second];
    const auto e = found.index.find(Folded(key));
    return e == found.index.end() ? nullptr : &found.entries[e->second];
}

bool IniFile::Has(const std::string& section, const std::string& key) const {
    return Find(section, key) != nullptr;
}

bool IniFile::HasSection(const std::string& section) const {
    return sectionIndex_.count(Folded(section)) != 0;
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
        // The whole value must be a number: 12px stops after 2 of 4 characters and gives the
        // fallback.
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
        // An empty value or a word such as true makes stol throw, which gives the fallback.
        const long v = std::stol(e->value, &used, 10);
        if (used != e->value.size()) return fallback;
        return v != 0;
    } catch (const std::exception&) {
        return fallback;
    }
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    // A value is one line: line breaks would start new keys when read back.
    std::string clean = value;
    std::replace(clean.begin(), clean.end(), '\n', ' ');
    std::replace(clean.begin(), clean.end(), '\r', ' ');
    Put(SectionNamed(section), key, clean);
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Comments and skipped lines are not stored, so loading and saving a file loses them.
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
    WriteFileAtomically(path, Text(), static_cast<std::filesystem::perms>(mode));
}

}  // namespace platform::os
