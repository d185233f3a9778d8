/*
 * Seals small texts with AES-256-GCM under a key that lives in a file, and opens them again.
 * Protect loads the key, making it on first use, and returns the version prefix plus Base64 of the
 * sealed bytes; Unprotect takes that layout apart and gives the text back only when the tag
 * matches. Both read the key file anew on each call, and creation is arranged so that processes
 * racing to make it end up with one key. Protect reports failure by throwing, Unprotect by an
 * empty string.
 */
#include "platform/os/DataProtection.h"

#include "platform/os/Base64.h"
#include "platform/os/Folders.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform::os {

namespace {

// These sizes fix the length of the key file and the layout of every sealed text; changing one
// makes existing keys or texts unreadable.
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// Marks the format; it is also authenticated, so a text of another format cannot pass as this one.
constexpr std::string_view kVersionPrefix = "v1:";

// Wipes the key from memory when it goes out of scope.
struct Key {
    std::array<unsigned char, kKeySize> bytes{};
    // A plain memset just before the end of the lifetime could be optimized away; OPENSSL_cleanse
    // is not.
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Closes the descriptor on every way out, exceptions included. Copying is off because two owners
// would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::runtime_error KeyError(const std::string& what, const std::string& path, int error) {
    return std::runtime_error(what + " " + path + ": " + std::generic_category().message(error));
}

enum class ReadResult { Read, Missing, Damaged };

// Accepts only a file of exactly 32 bytes: 31 end the loop early and 33 leave an extra byte, and
// both count as Damaged. Only ENOENT is Missing; a file that exists but cannot be opened must not
// look absent, or LoadOrCreateKey would try to make a new key.
ReadResult ReadKey(const std::string& path, Key& key) {
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Damaged;
    std::size_t filled = 0;
    unsigned char extra = 0;
    while (filled < kKeySize) {
        const ssize_t n = read(file.get(), key.bytes.data() + filled, kKeySize - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return ReadResult::Damaged;
        filled += static_cast<std::size_t>(n);
    }
    ssize_t n;
    do {
        n = read(file.get(), &extra, 1);
    } while (n < 0 && errno == EINTR);
    return n == 0 ? ReadResult::Read : ReadResult::Damaged;
}

void WriteAll(int fd, const unsigned char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw KeyError("Cannot write the protection key", path, errno);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Only the last folder gets mode 0700; missing parents are made with default permissions. Errors
// with the parents are ignored because mkdir then fails and reports the reason.
void MakeKeyFolder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return;
    std::error_code ignored;
    if (std::filesystem::exists(folder, ignored)) return;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw KeyError("Cannot create the folder of the protection key", folder.string(), errno);
    }
}

// The key appears under its name only complete: it is written to a private temporary file and
// linked into place, which fails when another process got there first; then theirs is used.
void CreateKey(const std::string& path) {
    MakeKeyFolder(path);
    Key key;
    if (RAND_bytes(key.bytes.data(), static_cast<int>(key.bytes.size())) != 1) {
        throw std::runtime_error("No random data for the protection key");
    }
    // The temporary file sits beside the key because a hard link cannot cross file systems.
    // mkostemp overwrites the six X's in place, so temporary then holds the real name.
    std::string temporary = path + ".XXXXXX";
    FileDescriptor file(mkostemp(temporary.data(), O_CLOEXEC));  // O_EXCL, mode 0600
    if (file.get() < 0) throw KeyError("Cannot create the protection key", path, errno);
    try {
        WriteAll(file.get(), key.bytes.data(), key.bytes.size(), temporary);
        // The bytes must reach the disk before the final name exists, or a crash could leave a
        // short key that ReadKey reports as Damaged.
        if (fsync(file.get()) != 0)
            throw KeyError("Cannot write the protection key", temporary, errno);
        if (link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
            throw KeyError("Cannot create the protection key", path, errno);
        }
    } catch (...) {
        unlink(temporary.c_str());
        throw;
    }
    unlink(temporary.c_str());
}

void LoadOrCreateKey(Key& key, const std::string& path) {
    ReadResult result = ReadKey(path, key);
    if (result == ReadResult::Missing) {
        CreateKey(path);
        // Read back instead of keeping the bytes just made: another process may have linked its
        // key first.
        result = ReadKey(path, key);
    }
    if (result != ReadResult::Read) {
        // Never replaced: a new key would make every text protected so far unreadable.
        throw std::runtime_error("The protection key " + path + " is unreadable or damaged");
    }
}

}  // namespace

// An empty variable counts as unset. Nothing is created here; MakeKeyFolder does that when Protect
// first needs the key.
std::string ProtectionKeyPath(const char* variable, const std::string& relativePath) {
    const char* explicitPath = std::getenv(variable);
    if (explicitPath && *explicitPath) return explicitPath;
    return ConfigFolder() + "/" + relativePath;
}

std::string Protect(const std::string& plain, const std::string& keyPath) {
    Key key;
    LoadOrCreateKey(key, keyPath);

    // Nonce, ciphertext and tag lie back to back. GCM ciphertext is as long as its plaintext, so 5
    // bytes of text give 12 + 5 + 16 = 33.
    std::vector<unsigned char> sealed(kNonceSize + plain.size() + kTagSize);
    unsigned char* nonce = sealed.data();
    unsigned char* cipherText = nonce + kNonceSize;
    unsigned char* tag = cipherText + plain.size();
    // Drawn anew for each text: a nonce used twice under one key breaks GCM's secrecy and its tag.
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) {
        throw std::runtime_error("No random data for protecting a text");
    }

    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The order matters: cipher, nonce length, then key and nonce. The update with a null output
    // feeds the prefix as authenticated data and must precede the text, and the tag exists only
    // after the final call.
    const bool sealedOk =
        context &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kVersionPrefix.data()),
                          static_cast<int>(kVersionPrefix.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), cipherText, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), cipherText + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    if (!sealedOk) throw std::runtime_error("Protecting a text failed");

    return std::string(kVersionPrefix) + Base64Encode(sealed.data(), sealed.size());
}

std::string Unprotect(const std::string& protectedText, const std::string& keyPath) {
    if (protectedText.rfind(kVersionPrefix, 0) != 0) return {};
    const std::optional<std::vector<unsigned char>> sealed =
        Base64Decode(std::string_view(protectedText).substr(kVersionPrefix.size()));
    // At least 28 bytes are needed, so the size subtraction below cannot wrap. Exactly 28 is a
    // sealed empty text.
    if (!sealed || sealed->size() < kNonceSize + kTagSize) return {};

    Key key;
    if (ReadKey(keyPath, key) != ReadResult::Read) return {};  // no key: nothing to undo

    const unsigned char* nonce = sealed->data();
    const unsigned char* cipherText = nonce + kNonceSize;
    const std::size_t cipherSize = sealed->size() - kNonceSize - kTagSize;
    const unsigned char* tag = cipherText + cipherSize;

    std::string plain(cipherSize, '\0');
    auto* plainBytes = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The same steps as in Protect, with the same prefix authenticated. The stored tag has to be
    // set before the final call, which is where it is compared.
    const bool openedOk =
        context &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kVersionPrefix.data()),
                          static_cast<int>(kVersionPrefix.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), plainBytes, &length, cipherText,
                          static_cast<int>(cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                            const_cast<unsigned char*>(tag)) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plainBytes + length, &length) == 1;
    // The update may already have written decrypted bytes that the tag did not confirm, so they
    // are wiped and not returned.
    if (!openedOk) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return {};
    }
    return plain;
}

}  // namespace platform::os
