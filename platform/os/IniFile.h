#pragma once
// Windows-style settings files: [Section] lines and Key=Value lines. Section and key names
// compare without regard to case; values are kept as written.

#include <map>
#include <string>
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

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"

    std::string Text() const;
    // Writes through a temporary file in the same folder, flushed, then renamed over the target;
    // the file gets the given mode. Throws std::system_error on failure.
    void Save(const std::string& path, unsigned mode = 0600) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Entry* Find(const std::string& section, const std::string& key) const;
    std::vector<Section> sections_;
};

} // namespace platform::os
