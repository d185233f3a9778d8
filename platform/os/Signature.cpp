#include "platform/os/Signature.h"

#include <gcrypt.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::os {

namespace {

constexpr std::size_t kSignatureSize = 64;

// At most `limit` bytes of the file: a signature file is read no further than one can be.
std::optional<std::vector<unsigned char>> ReadBytes(const std::string& path, std::size_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<unsigned char> bytes(limit);
    std::size_t used = 0;
    while (used < limit) {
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

const char* KeyPointProblem(const unsigned char key[32]);

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPtr ReadPublicKey(const std::string& path) {
    KeyPtr none(nullptr, EVP_PKEY_free);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return none;
    KeyPtr key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return none;
    unsigned char point[32] = {};
    std::size_t size = sizeof point;
    if (EVP_PKEY_get_raw_public_key(key.get(), point, &size) != 1 || size != sizeof point ||
        KeyPointProblem(point) != nullptr)
        return none;
    return key;
}

// The point arithmetic of the last step of a verification (libgcrypt's Ed25519 curve); the
// message hash before it is OpenSSL's SHA-512, fed as the bytes arrive.
void StartPointArithmetic() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            return;  // already set up by another user
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);  // public values only
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

struct Mpi {
    gcry_mpi_t value = nullptr;
    Mpi() = default;
    Mpi(Mpi&& other) noexcept : value(other.value) { other.value = nullptr; }
    Mpi& operator=(Mpi&& other) noexcept {
        std::swap(value, other.value);
        return *this;
    }
    ~Mpi() { gcry_mpi_release(value); }
};

struct Point {
    gcry_mpi_point_t value = gcry_mpi_point_new(0);
    Point() = default;
    Point(const Point&) = delete;
    Point& operator=(const Point&) = delete;
    ~Point() { gcry_mpi_point_release(value); }
};

struct Curve {
    gcry_ctx_t value = nullptr;
    Curve() = default;
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
    ~Curve() { gcry_ctx_release(value); }
};

// A little-endian number, as Ed25519 encodes scalars.
Mpi LittleEndian(const unsigned char* bytes, std::size_t size) {
    std::vector<unsigned char> bigEndian(bytes, bytes + size);
    std::reverse(bigEndian.begin(), bigEndian.end());
    Mpi number;
    if (gcry_mpi_scan(&number.value, GCRYMPI_FMT_USG, bigEndian.data(), size, nullptr) != 0)
        number.value = nullptr;
    return number;
}

// The verification equation: with k = SHA-512(R || A || message) mod L, the encoding of
// [S]B - [k]A must be R, byte for byte, and S must be below L (no other spelling of a signature).
bool EquationHolds(const unsigned char key[32], const std::vector<unsigned char>& signature,
                   const unsigned char digest[64]) {
    StartPointArithmetic();
    Curve curve;
    if (gcry_mpi_ec_new(&curve.value, nullptr, "Ed25519") != 0) return false;
    Mpi order;
    order.value = gcry_mpi_ec_get_mpi("n", curve.value, 1);
    Point base;
    gcry_mpi_point_release(base.value);
    base.value = gcry_mpi_ec_get_point("g", curve.value, 1);
    if (order.value == nullptr || base.value == nullptr) return false;

    Mpi encodedKey;
    encodedKey.value = gcry_mpi_set_opaque_copy(nullptr, key, 256);
    Point publicPoint;
    if (encodedKey.value == nullptr ||
        gcry_mpi_ec_decode_point(publicPoint.value, encodedKey.value, curve.value) != 0) {
        return false;
    }
    Mpi s = LittleEndian(signature.data() + 32, 32);
    Mpi k = LittleEndian(digest, 64);
    if (s.value == nullptr || k.value == nullptr || gcry_mpi_cmp(s.value, order.value) >= 0)
        return false;
    gcry_mpi_mod(k.value, k.value, order.value);

    Point sB, kA;
    gcry_mpi_ec_mul(sB.value, s.value, base.value, curve.value);
    gcry_mpi_ec_mul(kA.value, k.value, publicPoint.value, curve.value);
    gcry_mpi_ec_sub(sB.value, sB.value, kA.value, curve.value);
    Mpi x, y;
    x.value = gcry_mpi_new(0);
    y.value = gcry_mpi_new(0);
    if (gcry_mpi_ec_get_affine(x.value, y.value, sB.value, curve.value) != 0) return false;
    unsigned char bigEndian[32] = {};
    std::size_t written = 0;
    if (gcry_mpi_print(GCRYMPI_FMT_USG, bigEndian, sizeof bigEndian, &written, y.value) != 0)
        return false;
    unsigned char encoded[32] = {};
    for (std::size_t i = 0; i < written; ++i) encoded[i] = bigEndian[written - 1 - i];
    if (gcry_mpi_test_bit(x.value, 0)) encoded[31] |= 0x80;
    return CRYPTO_memcmp(encoded, signature.data(), sizeof encoded) == 0;
}

// Arithmetic modulo p = 2^255 - 19 for the key checks, done here in full: the curve library
// decodes any 32 bytes to some point without saying when they are none.
struct FieldMath {
    Mpi p, d, sqrtMinusOne;

    FieldMath() {
        p.value = gcry_mpi_set_ui(nullptr, 1);
        gcry_mpi_mul_2exp(p.value, p.value, 255);
        gcry_mpi_sub_ui(p.value, p.value, 19);
        // d = -121665 / 121666
        Mpi num = Number(121665), den = Number(121666);
        gcry_mpi_sub(num.value, p.value, num.value);
        d = Number(0);
        gcry_mpi_invm(den.value, den.value, p.value);
        gcry_mpi_mulm(d.value, num.value, den.value, p.value);
        // sqrt(-1) = 2^((p - 1) / 4)
        Mpi exponent = Number(0);
        gcry_mpi_sub_ui(exponent.value, p.value, 1);
        gcry_mpi_rshift(exponent.value, exponent.value, 2);
        sqrtMinusOne = Power(Number(2), exponent);
    }
    static Mpi Number(unsigned long n) {
        Mpi m;
        m.value = gcry_mpi_set_ui(nullptr, n);
        return m;
    }
    Mpi Mul(const Mpi& a, const Mpi& b) const {
        Mpi r = Number(0);
        gcry_mpi_mulm(r.value, a.value, b.value, p.value);
        return r;
    }
    Mpi Add(const Mpi& a, const Mpi& b) const {
        Mpi r = Number(0);
        gcry_mpi_addm(r.value, a.value, b.value, p.value);
        return r;
    }
    Mpi Sub(const Mpi& a, const Mpi& b) const {
        Mpi r = Number(0);
        gcry_mpi_subm(r.value, a.value, b.value, p.value);
        return r;
    }
    Mpi Div(const Mpi& a, const Mpi& b) const {
        Mpi inverse = Number(0);
        gcry_mpi_invm(inverse.value, b.value, p.value);
        return Mul(a, inverse);
    }
    Mpi Power(const Mpi& a, const Mpi& e) const {
        Mpi r = Number(0);
        gcry_mpi_powm(r.value, a.value, e.value, p.value);
        return r;
    }
    static bool Equal(const Mpi& a, const Mpi& b) { return gcry_mpi_cmp(a.value, b.value) == 0; }
    // P + Q on -x^2 + y^2 = 1 + d x^2 y^2 (the formulas are complete: no special cases).
    void AddPoints(Mpi& x1, Mpi& y1, const Mpi& x2, const Mpi& y2) const {
        const Mpi t = Mul(d, Mul(Mul(x1, x2), Mul(y1, y2)));
        Mpi x3 = Div(Add(Mul(x1, y2), Mul(y1, x2)), Add(Number(1), t));
        Mpi y3 = Div(Add(Mul(y1, y2), Mul(x1, x2)), Sub(Number(1), t));
        std::swap(x1.value, x3.value);
        std::swap(y1.value, y3.value);
    }
};

// Why the encoded key is not one to trust, or null. Decoded as the signature scheme decodes a
// point: y must be below p and an x of 0 has no sign (one spelling per point), and some x must
// solve the curve's equation. It must not be of small order either: [8]A is the neutral point
// for the eight points of order 1, 2, 4 and 8, and such a key accepts signatures that no private
// key made.
const char* KeyPointProblem(const unsigned char key[32]) {
    StartPointArithmetic();
    const FieldMath f;
    unsigned char yBytes[32];
    std::copy(key, key + 32, yBytes);
    yBytes[31] &= 0x7f;
    const bool sign = (key[31] & 0x80) != 0;
    Mpi y = LittleEndian(yBytes, 32);
    if (y.value == nullptr) return "not a point of the curve";
    if (gcry_mpi_cmp(y.value, f.p.value) >= 0) return "not a canonical encoding";
    // x^2 = u / v with u = y^2 - 1, v = d y^2 + 1; candidate x = u v^3 (u v^7)^((p - 5) / 8).
    const Mpi yy = f.Mul(y, y);
    const Mpi u = f.Sub(yy, FieldMath::Number(1));
    const Mpi v = f.Add(f.Mul(f.d, yy), FieldMath::Number(1));
    const Mpi v3 = f.Mul(f.Mul(v, v), v);
    const Mpi v7 = f.Mul(f.Mul(v3, v3), v);
    Mpi exponent = FieldMath::Number(0);
    gcry_mpi_sub_ui(exponent.value, f.p.value, 5);
    gcry_mpi_rshift(exponent.value, exponent.value, 3);
    Mpi x = f.Mul(f.Mul(u, v3), f.Power(f.Mul(u, v7), exponent));
    const Mpi vxx = f.Mul(v, f.Mul(x, x));
    if (!FieldMath::Equal(vxx, u)) {
        if (!FieldMath::Equal(vxx, f.Sub(FieldMath::Number(0), u)))
            return "not a point of the curve";
        x = f.Mul(x, f.sqrtMinusOne);
    }
    if (gcry_mpi_cmp_ui(x.value, 0) == 0 && sign) return "not a canonical encoding";
    if ((gcry_mpi_test_bit(x.value, 0) != 0) != sign) x = f.Sub(FieldMath::Number(0), x);
    for (int doubling = 0; doubling < 3; ++doubling) {
        const Mpi px = f.Add(x, FieldMath::Number(0)), py = f.Add(y, FieldMath::Number(0));
        f.AddPoints(x, y, px, py);
    }
    if (gcry_mpi_cmp_ui(x.value, 0) == 0 && gcry_mpi_cmp_ui(y.value, 1) == 0)
        return "a point of small order";
    return nullptr;
}

}  // namespace

std::string TrustedKeyProblem(const std::string& keyFile) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(keyFile.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return "cannot be read";
    KeyPtr key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key) return "not a public key";
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return "not an Ed25519 key";
    unsigned char point[32] = {};
    std::size_t size = sizeof point;
    if (EVP_PKEY_get_raw_public_key(key.get(), point, &size) != 1 || size != sizeof point)
        return "not an Ed25519 key";
    const char* problem = KeyPointProblem(point);
    return problem ? problem : "";
}

struct SignatureCheck::Key {
    unsigned char point[32] = {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash{EVP_MD_CTX_new(), EVP_MD_CTX_free};
};

SignatureCheck::SignatureCheck(const std::vector<unsigned char>& signature,
                               const std::vector<std::string>& trustedKeyFiles) {
    if (signature.size() != kSignatureSize) return;
    signature_ = signature;
    for (const std::string& keyFile : trustedKeyFiles) {
        KeyPtr key = ReadPublicKey(keyFile);
        if (!key) continue;
        auto entry = std::make_unique<Key>();
        std::size_t size = sizeof entry->point;
        if (EVP_PKEY_get_raw_public_key(key.get(), entry->point, &size) != 1 ||
            size != sizeof entry->point)
            continue;
        // The hash starts with R, the signature's first half, and the key.
        if (!entry->hash || EVP_DigestInit_ex(entry->hash.get(), EVP_sha512(), nullptr) != 1 ||
            EVP_DigestUpdate(entry->hash.get(), signature_.data(), 32) != 1 ||
            EVP_DigestUpdate(entry->hash.get(), entry->point, sizeof entry->point) != 1) {
            continue;
        }
        keys_.push_back(std::move(entry));
    }
}

SignatureCheck::~SignatureCheck() = default;

void SignatureCheck::Update(const unsigned char* bytes, std::size_t size) {
    for (auto& key : keys_) {
        if (key->hash && EVP_DigestUpdate(key->hash.get(), bytes, size) != 1) key->hash.reset();
    }
}

bool SignatureCheck::Trusted() {
    bool trusted = false;
    for (auto& key : keys_) {
        unsigned char digest[64];
        unsigned int size = 0;
        if (trusted || !key->hash || EVP_DigestFinal_ex(key->hash.get(), digest, &size) != 1 ||
            size != sizeof digest) {
            continue;
        }
        trusted = EquationHolds(key->point, signature_, digest);
    }
    keys_.clear();  // the hashes are spent
    return trusted;
}

bool OpenedFileTrusted(int descriptor, const std::string& signatureFile,
                       const std::vector<std::string>& trustedKeyFiles) {
    if (descriptor < 0 || trustedKeyFiles.empty()) return false;
    const auto signature = ReadBytes(signatureFile, kSignatureSize + 1);
    if (!signature || signature->size() != kSignatureSize) return false;
    SignatureCheck check(*signature, trustedKeyFiles);
    // From the start, whatever was read through the descriptor before.
    std::vector<unsigned char> buffer(64 * 1024);
    off_t offset = 0;
    while (true) {
        const ssize_t n = pread(descriptor, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        check.Update(buffer.data(), static_cast<std::size_t>(n));
        offset += n;
    }
    return check.Trusted();
}

std::vector<std::string> SplitTrustedKeys(std::string_view list) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view entry = list.substr(start, end - start);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t'))
            entry.remove_suffix(1);
        if (!entry.empty()) keys.emplace_back(entry);
        start = end + 1;
    }
    return keys;
}

bool SignatureTrusted(const std::string& file, const std::vector<std::string>& trustedKeyFiles) {
    // Streamed through the check: a file of outside origin is never held in memory whole.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool trusted = OpenedFileTrusted(fd, file + ".sig", trustedKeyFiles);
    close(fd);
    return trusted;
}

}  // namespace platform::os
