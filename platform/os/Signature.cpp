#include "platform/os/Signature.h"


#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace platform::os {

namespace {

constexpr std::size_t kSignatureSize = 64;

std::optional<std::vector<unsigned char>> ReadBytes(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // One read into a buffer of the file's size: a release is tens of megabytes.
    struct stat info{};
    std::vector<unsigned char> bytes(fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
    std::size_t used = 0;
    while (true) {
        if (used == bytes.size()) bytes.resize(bytes.size() + 64 * 1024);  // grew since, or no size
        const ssize_t n = read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    close(fd);
    bytes.resize(used);
    return bytes;
}

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPtr ReadPublicKey(const std::string& path) {
    KeyPtr none(nullptr, EVP_PKEY_free);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return none;
    KeyPtr key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return none;
    return key;
}

bool VerifiedBy(EVP_PKEY* key, const std::vector<unsigned char>& data, const std::vector<unsigned char>& signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) != 1) return false;
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

} // namespace

std::vector<std::string> SplitTrustedKeys(std::string_view list) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view entry = list.substr(start, end - start);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
        if (!entry.empty()) keys.emplace_back(entry);
        start = end + 1;
    }
    return keys;
}

bool SignatureTrusted(const std::string& file, const std::vector<std::string>& trustedKeyFiles) {
    if (trustedKeyFiles.empty()) return false;
    const auto signature = ReadBytes(file + ".sig");
    if (!signature || signature->size() != kSignatureSize) return false;
    const auto data = ReadBytes(file);
    if (!data) return false;
    for (const std::string& keyFile : trustedKeyFiles) {
        if (KeyPtr key = ReadPublicKey(keyFile); key && VerifiedBy(key.get(), *data, *signature)) return true;
    }
    return false;
}

} // namespace platform::os
