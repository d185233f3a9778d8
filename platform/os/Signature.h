#pragma once
// The signature check for downloaded programs: a detached Ed25519 signature in "<file>.sig" (the
// raw 64 bytes, as `openssl pkeyutl -sign -rawin` writes them) over the whole file, made with the
// private key of one of the trusted public keys (PEM files). With no trusted key nothing passes.

#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

// The ';'-separated list of [Signing] TrustedKeys, blanks around entries dropped, empty ones skipped.
std::vector<std::string> SplitTrustedKeys(std::string_view list);

// True when "<file>.sig" is a valid signature of `file` by one of the keys. A missing or
// malformed signature, an unreadable file or key, or an empty key list gives false.
bool SignatureTrusted(const std::string& file, const std::vector<std::string>& trustedKeyFiles);

} // namespace platform::os
