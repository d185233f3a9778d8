#pragma once
// Windows-style settings files: [Section] lines and Key=Value lines. Section and key names
// compare without regard to case; values are kept as written.

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::os {

class IniFile {
public:
    IniFile() = default;
    // A missing or unreadable file reads as empty.
    static IniFile Load(const std::string& path);
    static IniFile Parse(const std::string& text);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback = {}) const;
    int ReadInteger(const std::string& section, const std::string& key, int fallback = 0) const;
    // "0" is false; any other integer is true; anything else gives the fallback.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback = false) const;
    bool Has(const std::string& section, const std::string& key) const;
    bool HasSection(const std::string& section) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"

    std::string Text() const;
    // Writes through a temporary file made exclusively in the same folder (a planted name or link
    // is never followed), flushed, then renamed over the target; the file gets the given mode.
    // Throws std::system_error on failure.
    void Save(const std::string& path, unsigned mode = 0600) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        std::unordered_map<std::string, std::size_t> index;  // folded key -> entry
    };
    const Entry* Find(const std::string& section, const std::string& key) const;
    Section& SectionNamed(const std::string& name);
    static void Put(Section& section, const std::string& key, const std::string& value);
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;  // folded name -> section
};

}  // namespace platform::os
