#include "platform/net/TcpClient.h"

#include "tests/os/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using platform::net::NetError;
using platform::net::TcpClient;
using testenv::LoopbackServer;
using testenv::PeerConnection;
using testing::HasSubstr;

// Serves as the read limit only where no data is due; tests that wait for bytes or a close allow
// 2000 ms, so a slow machine does not fail them.
constexpr int kShortMs = 300;

std::string Where(int port) {
    return "127.0.0.1:" + std::to_string(port);
}

// The NetError message of `action`, or a failure when none was thrown.
template <typename Action>
std::string NetErrorOf(Action action) {
    try {
        action();
    } catch (const NetError& error) {
        return error.what();
    }
    // FAIL cannot be used in a function that returns a value, so the failure is recorded and an
    // empty message returned.
    ADD_FAILURE() << "no NetError";
    return {};
}

TEST(TcpClient, ExchangesBytesWithAPeer) {
    LoopbackServer server([](PeerConnection& peer) {
        const auto got = peer.Read(4);
        // Sent in two pieces: ReadExactly must put them together.
        peer.Send({got.begin(), got.begin() + 1});
        // The pause makes it likely that the client sees two separate arrivals; sent back to back,
        // the pieces could be merged into one.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        peer.Send({got.begin() + 1, got.end()});
        peer.StaySilent();
    });
    TcpClient client("127.0.0.1", server.Port(), kShortMs, 2000);
    client.Connect();
    EXPECT_TRUE(client.Connected());
    // A zero byte would cut the data short if it were handled as a C string.
    const unsigned char bytes[] = {1, 2, 0, 255};
    client.Write(bytes, sizeof bytes);
    EXPECT_EQ(client.ReadExactly(4), (std::vector<unsigned char>{1, 2, 0, 255}));
    client.Disconnect();
    EXPECT_FALSE(client.Connected());
}

TEST(TcpClient, RefusedConnectionNamesHostAndPort) {
    const int port = testenv::UnusedLoopbackPort();
    TcpClient client("127.0.0.1", port, kShortMs, kShortMs);
    const std::string message = NetErrorOf([&] { client.Connect(); });
    EXPECT_THAT(message, HasSubstr(Where(port)));
    EXPECT_THAT(message, HasSubstr("refused"));
    EXPECT_FALSE(client.Connected());
}

TEST(TcpClient, InvalidPortIsANetError) {
    // Cut to 16 bits, 65536 would become 0 and -1 would become 65535, so the range must be checked
    // on the int. The constructor has to accept these values, as only Connect is expected to
    // throw.
    for (const int port : {0, -1, 65536}) {
        TcpClient client("127.0.0.1", port, kShortMs, kShortMs);
        EXPECT_THROW(client.Connect(), NetError) << port;
    }
}

TEST(TcpClient, SilentPeerTimesOut) {
    LoopbackServer server([](PeerConnection& peer) { peer.StaySilent(); });
    TcpClient client("127.0.0.1", server.Port(), kShortMs, kShortMs);
    client.Connect();
    const unsigned char hello[] = {'H', 0};
    client.Write(hello, sizeof hello);
    const std::string message = NetErrorOf([&] { client.ReadExactly(10); });
    EXPECT_THAT(message, HasSubstr(Where(server.Port())));
    EXPECT_THAT(message, HasSubstr("No answer"));
}

TEST(TcpClient, PeerClosingEarlyIsANetError) {
    // The script ends after three bytes, so the client reads those first and then meets the close,
    // hence "3 of 10".
    LoopbackServer server([](PeerConnection& peer) { peer.Send({'a', 'b', 'c'}); });
    TcpClient client("127.0.0.1", server.Port(), kShortMs, 2000);
    client.Connect();
    const std::string message = NetErrorOf([&] { client.ReadExactly(10); });
    EXPECT_THAT(message, HasSubstr("closed"));
    EXPECT_THAT(message, HasSubstr("3 of 10"));
}

TEST(TcpClient, WritingToAPeerThatLeftThrowsInsteadOfSigpipe) {
    LoopbackServer server([](PeerConnection&) {});  // accepts and closes at once
    TcpClient client("127.0.0.1", server.Port(), kShortMs, 2000);
    client.Connect();
    EXPECT_THROW(client.ReadExactly(1), NetError);  // the peer's close has arrived
    const std::vector<unsigned char> chunk(1024, 'x');
    bool failed = false;
    // A write to a closed peer can still succeed, because the kernel only queues the bytes. The
    // reset comes back afterwards and makes a later write fail, so up to 20 tries are made, 10 ms
    // apart.
    for (int attempt = 0; attempt < 20 && !failed; ++attempt) {
        try {
            client.Write(chunk.data(), chunk.size());  // the first one draws a reset
        } catch (const NetError&) {
            failed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(failed);  // and the test process is still alive
}

TEST(TcpClient, UseBeforeConnectIsANetError) {
    TcpClient client("127.0.0.1", 7, kShortMs, kShortMs);
    const unsigned char byte = 0;
    EXPECT_THROW(client.Write(&byte, 1), NetError);
    EXPECT_THROW(client.ReadExactly(1), NetError);
    client.Disconnect();  // harmless when not connected
}

}  // namespace
