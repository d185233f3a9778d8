#include "platform/os/Signature.h"


#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace platform::os {

namespace {

constexpr std::size_t kSignatureSize = 64;

std::optional<std::vector<unsigned char>> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read in large blocks: a release is tens of megabytes.
    std::vector<unsigned char> bytes;
    std::vector<char> block(1 << 20);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        bytes.insert(bytes.end(), block.data(), block.data() + in.gcount());
    }
    if (in.bad()) return std::nullopt;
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
