/*
 * Turns passwords into salted PBKDF2-HMAC-SHA256 hashes, stored as scheme$iterations$salt$hash
 * with the last two in Base64, and checks passwords against them. Because each stored text carries
 * its own iteration count and salt, VerifyPassword can repeat the derivation even after the
 * default count changes, and PasswordHashOutdated tells which texts fall below the current one.
 * Malformed stored texts and salts yield false or an empty string instead of an exception.
 */
#include "platform/os/PasswordHash.h"

#include "platform/os/Base64.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace platform::os {

namespace {

constexpr std::string_view kScheme = "pbkdf2_sha256";
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kHashSize = 32;
// What VerifyPassword accepts of hashes made elsewhere with other sizes.
constexpr std::size_t kMinSaltSize = 8;
constexpr std::size_t kMaxSaltSize = 64;
constexpr std::size_t kMinHashSize = 16;
constexpr std::size_t kMaxHashSize = 64;

bool IterationsInRange(long long iterations) {
    return iterations >= kMinPasswordHashIterations && iterations <= kMaxPasswordHashIterations;
}

// The same inputs give the same bytes, which verification relies on. The password goes in with its
// length, so null bytes inside it count.
std::vector<unsigned char> Derive(const std::string& password,
                                  const std::vector<unsigned char>& salt, int iterations,
                                  std::size_t size) {
    std::vector<unsigned char> derived(size);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(derived.size()), derived.data()) != 1) {
        throw std::runtime_error("Password hashing failed");
    }
    return derived;
}

struct StoredHash {
    int iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
};

std::optional<int> ParseIterations(std::string_view text) {
    // Plain decimal digits only: no sign, no blanks, no leading zeros.
    if (text.empty() || text.size() > 9 || text.front() == '0') return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // At most nine digits get this far, so the value is at most 999999999 and fits an int;
    // from_chars cannot fail.
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (!IterationsInRange(value)) return std::nullopt;
    return value;
}

std::optional<StoredHash> ParseStoredHash(std::string_view stored) {
    std::vector<std::string_view> parts;
    while (true) {
        // Without a further separator substr takes the rest and the loop ends. Empty parts are
        // kept, so an extra $ after the hash makes five parts and the text is refused.
        const std::size_t separator = stored.find('$');
        parts.push_back(stored.substr(0, separator));
        if (separator == std::string_view::npos) break;
        stored.remove_prefix(separator + 1);
    }
    if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;

    StoredHash result;
    const std::optional<int> iterations = ParseIterations(parts[1]);
    auto salt = Base64Decode(parts[2]);
    auto hash = Base64Decode(parts[3]);
    if (!iterations || !salt || !hash) return std::nullopt;
    // The limits apply to decoded bytes, not to Base64 characters.
    if (salt->size() < kMinSaltSize || salt->size() > kMaxSaltSize) return std::nullopt;
    if (hash->size() < kMinHashSize || hash->size() > kMaxHashSize) return std::nullopt;
    result.iterations = *iterations;
    result.salt = std::move(*salt);
    result.hash = std::move(*hash);
    return result;
}

std::vector<unsigned char> RandomSalt() {
    std::vector<unsigned char> salt(kSaltSize);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw std::runtime_error("No random data for a password salt");
    }
    return salt;
}

}  // namespace

std::string HashPassword(const std::string& password, int iterations) {
    // The same range that ParseIterations accepts, since a hash made outside it could never be
    // verified.
    if (!IterationsInRange(iterations)) {
        throw std::invalid_argument("Password hash iteration count out of range: " +
                                    std::to_string(iterations));
    }
    const std::vector<unsigned char> salt = RandomSalt();
    const std::vector<unsigned char> hash = Derive(password, salt, iterations, kHashSize);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
           Base64Encode(salt.data(), salt.size()) + "$" + Base64Encode(hash.data(), hash.size());
}

bool VerifyPassword(const std::string& password, const std::string& stored) {
    const std::optional<StoredHash> parsed = ParseStoredHash(stored);
    if (!parsed) return false;
    // The output is made as long as the stored hash, so both sides of the comparison have equal
    // length.
    const std::vector<unsigned char> derived =
        Derive(password, parsed->salt, parsed->iterations, parsed->hash.size());
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not
    // tell how much matched.
    return CRYPTO_memcmp(derived.data(), parsed->hash.data(), derived.size()) == 0;
}

// A text that cannot be parsed gives false, the same answer as an up-to-date one.
bool PasswordHashOutdated(const std::string& stored) {
    const std::optional<StoredHash> parsed = ParseStoredHash(stored);
    return parsed && parsed->iterations < kPasswordHashIterations;
}

// Given the salt and count of a hash from HashPassword, this returns the same Base64 text as that
// hash's last part, because both derive 32 bytes.
std::string DerivePasswordKey(const std::string& password, const std::string& saltBase64,
                              int iterations) {
    const auto salt = Base64Decode(saltBase64);
    if (!salt || salt->size() < kMinSaltSize || salt->size() > kMaxSaltSize) return {};
    if (!IterationsInRange(iterations)) return {};
    const std::vector<unsigned char> key = Derive(password, *salt, iterations, kHashSize);
    return Base64Encode(key.data(), key.size());
}

std::string NewPasswordSalt() {
    const std::vector<unsigned char> salt = RandomSalt();
    return Base64Encode(salt.data(), salt.size());
}

}  // namespace platform::os
