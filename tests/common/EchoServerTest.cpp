/*
 * Drives EncodeUtf16Le, DecodeUtf16Le and EchoServer from both ends: the conversions against
 * literal bytes, the client against a running echo service or a scripted peer on a LoopbackServer.
 * Most client tests look at two results together, the returned bool and the count of network-error
 * callbacks, because a wrong answer and a failed connection both return false and differ only in
 * the callback. The peer scripts capture locals by reference, so those locals are declared before
 * the server that uses them. kHelloBytes is both what the client must send and what it must get
 * back.
 */
#include "common/EchoServer.h"
#include "tests/support/TestDatabase.h"

#include "tests/os/LoopbackServer.h"

#include <gtest/gtest.h>

namespace {

using testenv::LoopbackServer;
using testenv::PeerConnection;

// Milliseconds. Tests where the peer's answer decides the result pass 2000 as the second timeout
// instead, so that a slow machine does not turn an answer into a timeout.
constexpr int kShortMs = 300;
// Low byte first: 'H' is 0x48 and becomes 48 00, so five characters make ten bytes. The peer
// scripts also use the size to know how much to read.
const std::vector<unsigned char> kHelloBytes = {0x48, 0x00, 0x65, 0x00, 0x6C,
                                                0x00, 0x6C, 0x00, 0x6F, 0x00};

TEST(Utf16Le, HelloIsTheTenBytesOnTheWire) {
    EXPECT_EQ(EncodeUtf16Le("Hello"), kHelloBytes);
    EXPECT_EQ(DecodeUtf16Le(kHelloBytes), "Hello");
}

struct Utf16Case {
    // Becomes the suffix of the generated test's name, so it must be unique within the suite and
    // hold only letters, digits and underscores.
    const char* name;
    std::string utf8;
    std::vector<unsigned char> bytes;
};

class Utf16RoundTrip : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16RoundTrip, EncodesAndDecodes) {
    EXPECT_EQ(EncodeUtf16Le(GetParam().utf8), GetParam().bytes);
    EXPECT_EQ(DecodeUtf16Le(GetParam().bytes), GetParam().utf8);
}

// The surrogate pair worked out: 0x1F40E - 0x10000 = 0xF40E; its upper ten bits are 0x3D, giving
// D83D, and its lower ten are 0x0E, giving DC0E. Each unit goes out low byte first, hence 3D D8 0E
// DC.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16RoundTrip,
    testing::Values(Utf16Case{"Empty", "", {}},
                    Utf16Case{"TwoByteUtf8", "\xc3\xa9", {0xE9, 0x00}},        // é
                    Utf16Case{"ThreeByteUtf8", "\xe2\x82\xac", {0xAC, 0x20}},  // €
                    Utf16Case{
                        "SurrogatePair", "\xf0\x9f\x90\x8e", {0x3D, 0xD8, 0x0E, 0xDC}}),  // U+1F40E
    [](const testing::TestParamInfo<Utf16Case>& testCase) {
        return std::string(testCase.param.name);
    });

struct MalformedCase {
    const char* name;
    std::vector<unsigned char> bytes;
    std::string utf8;
};

class Utf16Malformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(Utf16Malformed, DecodesToReplacementCharacters) {
    EXPECT_EQ(DecodeUtf16Le(GetParam().bytes), GetParam().utf8);
}

// EF BF BD is U+FFFD in UTF-8. A lone high surrogate uses up only its own two bytes, so the H
// after it survives. Big-endian input is not detected: 00 48 reads as U+4800, a valid character,
// and nothing is replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16Malformed,
    testing::Values(MalformedCase{"OddLastByte", {0x48, 0x00, 0x65}, "H\xef\xbf\xbd"},
                    MalformedCase{"LoneHighSurrogate", {0x3D, 0xD8, 0x48, 0x00}, "\xef\xbf\xbdH"},
                    MalformedCase{"LoneLowSurrogate", {0x0E, 0xDC}, "\xef\xbf\xbd"},
                    MalformedCase{
                        "HelloBigEndian", {0x00, 0x48, 0x00, 0x65}, "\xe4\xa0\x80\xe6\x94\x80"}),
    [](const testing::TestParamInfo<MalformedCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(Utf16Le, MalformedUtf8EncodesAsReplacement) {
    EXPECT_EQ(EncodeUtf16Le("a\xff"), (std::vector<unsigned char>{0x61, 0x00, 0xFD, 0xFF}));
    EXPECT_EQ(EncodeUtf16Le("\xc3"), (std::vector<unsigned char>{0xFD, 0xFF}));  // cut short
    // Each of the two bytes is replaced on its own, so the result is two U+FFFD and not a decoded
    // '/'.
    EXPECT_EQ(EncodeUtf16Le("\xc0\xaf"),
              (std::vector<unsigned char>{0xFD, 0xFF, 0xFD, 0xFF}));  // overlong
}

// Counts the calls of the network-error callback.
struct NetworkErrorCounter {
    int calls = 0;
    std::function<void()> Callback() {
        // The lambda holds a pointer to this counter, so the counter must outlive the call it is
        // passed to and must not be moved meanwhile.
        return [this] { ++calls; };
    }
};

TEST(EchoServer, RealEchoServiceAnswersHello) {
    NetworkErrorCounter errors;
    // The echo service the local servers started (port 7 unless the set-up chose another).
    const auto settings = testsupport::Settings();
    EXPECT_TRUE(EchoServer(settings.echoHost, settings.echoPort, errors.Callback()));
    EXPECT_EQ(errors.calls, 0);
}

TEST(EchoServer, NothingListeningIsANetworkError) {
    NetworkErrorCounter errors;
    EXPECT_FALSE(EchoServer("127.0.0.1", testenv::UnusedLoopbackPort(), errors.Callback()));
    EXPECT_EQ(errors.calls, 1);
}

TEST(EchoServer, WithoutACallbackAFailureIsSilent) {
    EXPECT_FALSE(EchoServer("127.0.0.1", testenv::UnusedLoopbackPort()));
}

TEST(EchoServer, ServerSendsTheGreetingAsUtf16Le) {
    // Filled by the peer script; the inner block ends the server before the comparison below reads
    // it.
    std::vector<unsigned char> received;
    {
        LoopbackServer server([&received](PeerConnection& peer) {
            // Asks for more than ten bytes, so anything sent after the greeting would show up in
            // the comparison too.
            received = peer.Read(64);  // everything until the client hangs up
        });
        // False because this peer never answers; only what it received matters here.
        EXPECT_FALSE(EchoServer("127.0.0.1", server.Port(), kShortMs, kShortMs));
    }
    EXPECT_EQ(received, kHelloBytes);
}

struct AnswerCase {
    const char* name;
    std::vector<unsigned char> answer;
};

class EchoServerOtherAnswer : public testing::TestWithParam<AnswerCase> {};

// Each answer is exactly ten bytes long and the peer then keeps the connection open, so neither a
// short read nor a close can cause the false: only the content differs.
TEST_P(EchoServerOtherAnswer, IsFalseWithoutNetworkError) {
    const std::vector<unsigned char> answer = GetParam().answer;
    LoopbackServer server([&answer](PeerConnection& peer) {
        peer.Read(kHelloBytes.size());
        peer.Send(answer);
        peer.StaySilent();
    });
    NetworkErrorCounter errors;
    EXPECT_FALSE(EchoServer("127.0.0.1", server.Port(), kShortMs, 2000, errors.Callback()));
    EXPECT_EQ(errors.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EchoServerOtherAnswer,
    testing::Values(AnswerCase{"LowerCase",
                               {0x68, 0x00, 0x65, 0x00, 0x6C, 0x00, 0x6C, 0x00, 0x6F,
                                0x00}},  // "hello"
                    AnswerCase{"Ascii", {'H', 'e', 'l', 'l', 'o', 'W', 'o', 'r', 'l', 'd'}},
                    AnswerCase{"Zeros", std::vector<unsigned char>(10, 0)}),
    [](const testing::TestParamInfo<AnswerCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(EchoServer, OnlyTheFirstTenBytesCount) {
    LoopbackServer server([](PeerConnection& peer) {
        std::vector<unsigned char> answer = peer.Read(kHelloBytes.size());
        // Twelve bytes go back, the ten echoed ones and one more UTF-16 character.
        answer.insert(answer.end(), {'!', 0});
        peer.Send(answer);
        peer.StaySilent();
    });
    EXPECT_TRUE(EchoServer("127.0.0.1", server.Port(), kShortMs, 2000));
}

TEST(EchoServer, SilentServerTimesOutAsANetworkError) {
    LoopbackServer server([](PeerConnection& peer) { peer.StaySilent(); });
    NetworkErrorCounter errors;
    EXPECT_FALSE(EchoServer("127.0.0.1", server.Port(), kShortMs, kShortMs, errors.Callback()));
    EXPECT_EQ(errors.calls, 1);
}

TEST(EchoServer, ShortAnswerThenCloseIsANetworkError) {
    LoopbackServer server([](PeerConnection& peer) {
        peer.Read(kHelloBytes.size());
        // Four of the ten bytes, after which the script ends. With 2000 ms to wait, the failure
        // comes from the close and not from the timeout.
        peer.Send({0x48, 0x00, 0x65, 0x00});
    });
    NetworkErrorCounter errors;
    EXPECT_FALSE(EchoServer("127.0.0.1", server.Port(), kShortMs, 2000, errors.Callback()));
    EXPECT_EQ(errors.calls, 1);
}

TEST(EchoServer, CallbackExceptionReachesTheCaller) {
    EXPECT_THROW(EchoServer("127.0.0.1", testenv::UnusedLoopbackPort(),
                            [] { throw std::logic_error("shown"); }),
                 std::logic_error);
}

}  // namespace
