// With a name server that never answers, every kind of network connection gives up within its
// own connect time-out, lookup included, and the next call is not held by the lookup left behind.

#include "platform/net/FtpClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NameLookup.h"
#include "platform/net/TcpClient.h"
#include "tests/support/SilentNameServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using platform::net::NetError;
using testenv::kSilentHost;
using testing::HasSubstr;
using Clock = std::chrono::steady_clock;

constexpr int kConnectSeconds = 2;
// The scheduling a busy machine may add to a deadline.
constexpr auto kSlack = std::chrono::milliseconds(1500);

struct Attempt {
    std::string message;
    Clock::duration took;
};

Attempt Try(const std::function<void()>& call) {
    const auto start = Clock::now();
    std::string message;
    try {
        call();
    } catch (const NetError& error) {
        message = error.what();
    }
    return {message, Clock::now() - start};
}

struct Connection {
    const char* kind;
    std::function<void(const std::string& host)> connect;
};

const Connection kConnections[] = {
    {"echo",
     [](const std::string& host) {
         platform::net::TcpClient client(host, 7, kConnectSeconds * 1000, 1000);
         client.Connect();
     }},
    {"HTTP",
     [](const std::string& host) {
         platform::net::HttpSettings settings;
         settings.connectTimeoutSeconds = kConnectSeconds;
         platform::net::HttpClient client(settings);
         client.Get("http://" + host + ":8080/picture.png");
     }},
    {"FTP",
     [](const std::string& host) {
         platform::net::FtpSettings settings;
         settings.host = host;
         settings.port = 2121;
         settings.connectTimeoutSeconds = kConnectSeconds;
         platform::net::FtpClient client(settings);
         client.Connect();
     }},
};

TEST(SilentNameServer, EveryConnectionGivesUpWithinItsConnectTimeout) {
    SKIP_WITHOUT_SILENT_NAME_SERVER();
    for (const Connection& connection : kConnections) {
        SCOPED_TRACE(connection.kind);
        // A host of its own each time: no lookup of another case is still under way.
        const std::string host = std::string(connection.kind) + "." + kSilentHost;
        const Attempt first = Try([&] { connection.connect(host); });
        EXPECT_THAT(first.message, HasSubstr(host));
        EXPECT_LT(first.took, std::chrono::seconds(kConnectSeconds) + kSlack);
        // The lookup left behind holds neither the next call nor the object's end.
        const Attempt second = Try([&] { connection.connect(host); });
        EXPECT_THAT(second.message, HasSubstr(host));
        EXPECT_LT(second.took, std::chrono::seconds(kConnectSeconds) + kSlack);
    }
}

TEST(SilentNameServer, ALookupNoOneWaitsForAnyMoreFailsTheNextCallerAtOnce) {
    SKIP_WITHOUT_SILENT_NAME_SERVER();
    const std::string host = std::string("lookup.") + kSilentHost;
    const Attempt first = Try([&] { platform::net::LookUpHost(host, 80, 500); });
    EXPECT_THAT(first.message, HasSubstr("did not answer within 500 ms"));
    const Attempt again = Try([&] { platform::net::LookUpHost(host, 80, 5000); });
    EXPECT_THAT(again.message, HasSubstr(host));
    EXPECT_LT(again.took, std::chrono::milliseconds(500));
    // Numeric addresses never ask the name server.
    EXPECT_EQ(platform::net::LookUpHost("127.0.0.1", 7, 1).front().text, "127.0.0.1");
}

}  // namespace
