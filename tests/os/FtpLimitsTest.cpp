// The FTP client against servers that trickle: a control reply or a file sent a byte at a time
// ends at the least-speed and reply limits, and an abort request ends a transfer at once.

#include "platform/net/FtpClient.h"
#include "tests/support/FtpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using platform::net::FtpClient;
using platform::net::FtpSettings;
using platform::net::NetError;
using testing::HasSubstr;
using Clock = std::chrono::steady_clock;

constexpr auto kSlack = std::chrono::milliseconds(1500);

FtpSettings Limits(int port) {
    FtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.user = "anonymous";
    settings.passive = true;
    settings.connectTimeoutSeconds = 5;
    settings.leastBytesPerSecond = 1024;
    settings.stallTimeoutSeconds = 2;
    settings.replyTimeoutSeconds = 2;
    settings.totalTimeoutSeconds = 20;
    return settings;
}

struct TrickleCase {
    const char* name;
    bool trickledReply;  // else the file; no reply at all to a transfer with `silent`
    // Changes the limits before the client is made.
    std::function<void(FtpSettings&, Clock::time_point start)> adjust;
    std::chrono::milliseconds bound;
    const char* reason;
    bool silent = false;
};

TEST(FtpLimits, ATricklingServerIsGivenUpAtTheLimitsOrOnRequest) {
    const TrickleCase cases[] = {
        {"a control reply a byte at a time",
         true,
         {},
         std::chrono::milliseconds(2000),
         "FTP log-in at 127.0.0.1"},
        {"a file a byte at a time", false, {}, std::chrono::milliseconds(2000), "too slow"},
        {"the whole transfer", false,
         [](FtpSettings& s, Clock::time_point) {
             s.stallTimeoutSeconds = 60;
             s.totalTimeoutSeconds = 2;
         },
         std::chrono::milliseconds(2000), "timed out"},
        {"an abort request", false,
         [](FtpSettings& s, Clock::time_point start) {
             s.stallTimeoutSeconds = 60;
             s.abortRequested = [start] {
                 return Clock::now() - start > std::chrono::milliseconds(500);
             };
         },
         std::chrono::milliseconds(500), "cancelled"},
        // Named by its own limit, not the least speed's or the whole transfer's.
        {"no reply to the data connection's command", false,
         [](FtpSettings& s, Clock::time_point) { s.stallTimeoutSeconds = 60; },
         std::chrono::milliseconds(2000), "the server sent no reply within 2 seconds", true},
        {"no reply to the data connection's command, active mode", false,
         [](FtpSettings& s, Clock::time_point) {
             s.stallTimeoutSeconds = 60;
             s.passive = false;
         },
         std::chrono::milliseconds(2000), "the server sent no reply within 2 seconds", true},
    };
    for (const TrickleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 160 bytes: two minutes at most, however the client behaves.
        testenv::FtpTestServer server = c.silent
                                            ? testenv::FtpTestServer::SilentTransfers()
                                            : testenv::FtpTestServer::Slow(c.trickledReply, 160);
        ASSERT_TRUE(server.Running());
        const auto start = Clock::now();
        FtpSettings settings = Limits(server.Port());
        if (c.adjust) c.adjust(settings, start);
        std::string message;
        try {
            FtpClient client(settings);
            client.Connect();
            client.Fetch("release.bin", [](const unsigned char*, std::size_t) {});
        } catch (const NetError& error) {
            message = error.what();
        }
        EXPECT_THAT(message, HasSubstr(c.reason));
        EXPECT_THAT(message, HasSubstr("127.0.0.1"));
        EXPECT_LT(Clock::now() - start, c.bound + kSlack);
    }
}

}  // namespace
