#pragma once
// Cases that need a name server that never answers run through
// tests/support/with_silent_name_server.sh (a private mount namespace with its own resolv.conf);
// elsewhere they are skipped. Their host names are found only by asking the name server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testenv {

inline bool SilentNameServerInUse() {
    const char* value = std::getenv("TAVROLAN_SILENT_NAME_SERVER");
    return value != nullptr && std::string(value) == "1";
}

// A name in no hosts file.
inline constexpr const char* kSilentHost = "unanswered.tavrolan.test";

}  // namespace testenv

#define SKIP_WITHOUT_SILENT_NAME_SERVER()  \
    if (!testenv::SilentNameServerInUse()) \
    GTEST_SKIP() << "runs through tests/support/with_silent_name_server.sh"
