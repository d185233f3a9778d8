/*
 * Turns the saved-state record into bytes and back, and keeps those bytes in one file per program
 * name. The format has no tags or version, so the order of the fields is the format: encoder and
 * decoder must list the same fields in the same order. The store neither encodes nor checks
 * anything; it moves raw bytes. A missing file loads as empty bytes, which decode to no record.
 */
#include "client/core/SavedState.h"

#include "common/ProductFolders.h"

#include <unistd.h>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/os/AtomicFile.h"
#include "platform/os/Folders.h"

namespace {

// Five groups of seven bits hold 35 bits, which is why the count is kept in 64 bits while it is
// read.
constexpr int kMaxCountBytes = 5;

class Writer {
public:
    // A length of 300 is written as AC 02: the low seven bits (2C) with the continuation bit set,
    // then 300 >> 7 = 2. Lengths below 128 take a single byte.
    void String(const std::string& text) {
        uint64_t count = text.size();
        while (count >= 0x80) {
            bytes_.push_back(static_cast<uint8_t>(count | 0x80));
            count >>= 7;
        }
        bytes_.push_back(static_cast<uint8_t>(count));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    void Bool(bool value) { bytes_.push_back(value ? 1 : 0); }
    void Int32(int32_t value) {
        // Going through unsigned makes the shifts plain bit moves for negative values: -2 becomes
        // FE FF FF FF.
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes_.push_back(static_cast<uint8_t>(bits >> shift));
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Every read reports failure instead of running past the end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool String(std::string& out) {
        uint64_t count = 0;
        for (int i = 0;; ++i) {
            if (i == kMaxCountBytes || pos_ >= bytes_.size()) return false;
            const uint8_t b = bytes_[pos_++];
            count |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        // Compares with what is left instead of adding count to pos_, so a huge count cannot
        // overflow the check. pos_ never exceeds the size, so the subtraction cannot wrap.
        if (count > bytes_.size() - pos_) return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_),
                   static_cast<std::size_t>(count));
        pos_ += static_cast<std::size_t>(count);
        return true;
    }
    bool Bool(bool& out) {
        if (pos_ >= bytes_.size()) return false;
        out = bytes_[pos_++] != 0;
        return true;
    }
    bool Int32(int32_t& out) {
        if (bytes_.size() - pos_ < 4) return false;
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes_[pos_++]) << (8 * i);
        out = static_cast<int32_t>(bits);
        return true;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
};

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::vector<uint8_t> EncodeSavedState(const SavedStateRecord& record) {
    Writer w;
    w.String(record.App);
    w.String(record.MachineName);
    w.Bool(record.LoggedIn);
    w.Int32(record.CustID);
    w.Int32(record.Invoice);
    w.String(record.Path);
    w.String(record.CurrentScreen);
    w.Bool(record.Producer);
    return w.Take();
}

std::optional<SavedStateRecord> DecodeSavedState(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    SavedStateRecord record;
    // The chain stops at the first failed read. AtEnd comes last, so a record with extra bytes is
    // refused as well.
    const bool complete = r.String(record.App) && r.String(record.MachineName) &&
                          r.Bool(record.LoggedIn) && r.Int32(record.CustID) &&
                          r.Int32(record.Invoice) && r.String(record.Path) &&
                          r.String(record.CurrentScreen) && r.Bool(record.Producer) && r.AtEnd();
    if (!complete) return std::nullopt;
    return record;
}

std::string SavedStateStore::FilePath() {
    // The program name is part of the file name, so a program started under another name does not
    // find this state.
    return ProductStateFolder() + "/~" + platform::os::ProgramName() + "_FM_TDoruMod_DoruMod.TMP";
}

std::vector<uint8_t> SavedStateStore::Load() const {
    std::ifstream in(FilePath(), std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (in.bad()) return {};
    return bytes;
}

void SavedStateStore::Save(const std::vector<uint8_t>& bytes) const {
    const std::string path = FilePath();
    if (bytes.empty()) {
        // A file that is already gone counts as removed, so saving empty bytes twice is no error.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno("Cannot remove " + path);
        return;
    }
    platform::os::WriteFileAtomically(path, std::string(bytes.begin(), bytes.end()));
}
