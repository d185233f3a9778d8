#pragma once
// The saved-state record: the navigation state and account key of the previous run, kept as
// a fixed sequence of eight fields between runs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct SavedStateRecord {
    std::string App;
    std::string MachineName;
    bool LoggedIn = false;
    int32_t CustID = 0;
    int32_t Invoice = 0;
    std::string Path;
    std::string CurrentScreen;
    bool Producer = false;

    bool operator==(const SavedStateRecord&) const = default;
};

// Strings: 7-bit-encoded byte count (lowest group first, at most five bytes), then the UTF-8
// bytes. Booleans: one byte. Integers: four bytes, little-endian two's complement.
std::vector<uint8_t> EncodeSavedState(const SavedStateRecord& record);
// No value for a truncated record, a bad count, or bytes left over after the eighth field.
std::optional<SavedStateRecord> DecodeSavedState(std::span<const uint8_t> bytes);

// Keeps the record's bytes in a file of the per-user state folder between runs.
class SavedStateStore {
public:
    static std::string FilePath();
    // Empty when the file is missing or cannot be read.
    std::vector<uint8_t> Load() const;
    // Empty bytes remove the file; otherwise the file is replaced atomically (mode 0600).
    // Throws std::system_error when the file cannot be written.
    void Save(const std::vector<uint8_t>& bytes) const;
};
