#pragma once
// The signature check for downloaded programs: a detached Ed25519 signature in "<file>.sig" (the
// raw 64 bytes, as `openssl pkeyutl -sign -rawin` writes them) over the whole file, made with the
// private key of one of the trusted public keys (PEM files). With no trusted key nothing passes.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

// The ';'-separated list of [Signing] TrustedKeys, blanks around entries dropped, empty ones
// skipped.
std::vector<std::string> SplitTrustedKeys(std::string_view list);

// Why the PEM file is not a key to trust, or empty: unreadable, not an Ed25519 public key, not a
// canonical encoding, not a point of the curve, or a point of small order (which would accept
// crafted signatures over any file). Such keys are never used by the checks below.
std::string TrustedKeyProblem(const std::string& keyFile);

// True when "<file>.sig" is a valid signature of `file` by one of the keys. A missing or
// malformed signature, an unreadable file or key, or an empty key list gives false.
bool SignatureTrusted(const std::string& file, const std::vector<std::string>& trustedKeyFiles);

// The same check over the file open at `descriptor` (read from its start), so that what was
// checked can be started from that descriptor; the signature is read from `signatureFile`.
bool OpenedFileTrusted(int descriptor, const std::string& signatureFile,
                       const std::vector<std::string>& trustedKeyFiles);

// The same check over bytes that pass by once, as they arrive: verifying Ed25519 hashes the
// signature's first half, the key and then the message in a single pass, so a download is checked
// while it is written and is never read back. Same signature format, same keys.
class SignatureCheck {
public:
    // `signature`: the contents of "<file>.sig". A malformed one, or no usable key, never passes.
    SignatureCheck(const std::vector<unsigned char>& signature,
                   const std::vector<std::string>& trustedKeyFiles);
    ~SignatureCheck();
    SignatureCheck(const SignatureCheck&) = delete;
    SignatureCheck& operator=(const SignatureCheck&) = delete;

    // The next bytes of the signed file.
    void Update(const unsigned char* bytes, std::size_t size);
    // After the last bytes: the signature is valid for them and one of the keys.
    bool Trusted();

private:
    struct Key;
    std::vector<unsigned char> signature_;
    std::vector<std::unique_ptr<Key>> keys_;
};

}  // namespace platform::os
