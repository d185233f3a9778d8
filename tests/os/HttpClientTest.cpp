// The HTTP client against the project's web server (nginx on loopback, HTTP and HTTPS with the
// set-up's test CA) and against scripted loopback peers for the failures a real server rarely
// shows: silence and a closed port.

#include "platform/net/HttpClient.h"
#include "tests/os/LoopbackServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::net::HttpClient;
using platform::net::HttpSettings;
using platform::net::NetError;

const std::vector<unsigned char> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const std::vector<unsigned char> kJpegSignature = {0xff, 0xd8, 0xff};

bool StartsWith(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The message of the NetError that the call throws ("" when it throws none).
template <class Call>
std::string FailureOf(Call call) {
    try {
        call();
    } catch (const NetError& error) {
        return error.what();
    }
    return "";
}

class HttpClientOnWebServer : public ::testing::Test {
protected:
    void SetUp() override {
        settings = testsupport::Settings();
        if (settings.picturesUrl.empty() || settings.securePicturesUrl.empty() ||
            settings.caFile.empty()) {
            GTEST_SKIP() << "no web server in the settings file; run services/start.sh";
        }
    }
    HttpSettings Trusting() const {
        HttpSettings s;
        s.caFile = settings.caFile;
        return s;
    }
    std::string Base() const {  // http://127.0.0.1:PORT
        return settings.picturesUrl.substr(0, settings.picturesUrl.rfind("/pictures"));
    }
    InstallSettings settings;
};

TEST_F(HttpClientOnWebServer, FetchesPngAndJpegOverHttpAndHttps) {
    struct Case {
        std::string url;
        const std::vector<unsigned char>* signature;
    };
    const std::vector<Case> cases = {
        {settings.picturesUrl + "/pattern.png", &kPngSignature},
        {settings.picturesUrl + "/pattern.jpg", &kJpegSignature},
        {settings.securePicturesUrl + "/pattern.png", &kPngSignature},
        {settings.securePicturesUrl + "/pattern.jpg", &kJpegSignature}};
    for (const Case& c : cases) {
        HttpClient client(Trusting());
        const std::vector<unsigned char> body = client.Get(c.url);
        EXPECT_TRUE(StartsWith(body, *c.signature)) << c.url;
        EXPECT_EQ(client.LastStatus(), 200) << c.url;
    }
}

TEST_F(HttpClientOnWebServer, AnAnswerOutside2xxIsAFailure) {
    HttpClient client(Trusting());
    const std::string failure =
        FailureOf([&] { client.Get(settings.picturesUrl + "/missing.png"); });
    EXPECT_NE(failure.find("status 404"), std::string::npos) << failure;
    EXPECT_EQ(client.LastStatus(), 404);
}

TEST_F(HttpClientOnWebServer, ARedirectNotFollowedIsAFailureToo) {
    HttpSettings s = Trusting();
    s.maxRedirects = 0;
    HttpClient client(s);
    const std::string failure = FailureOf([&] { client.Get(Base() + "/redirect/picture"); });
    EXPECT_NE(failure.find("status 302"), std::string::npos) << failure;
    EXPECT_EQ(client.LastStatus(), 302);
}

TEST_F(HttpClientOnWebServer, HttpsNeedsTheTestCa) {
    HttpClient untrusting;  // only the system's authorities
    EXPECT_NE(FailureOf([&] { untrusting.Get(settings.securePicturesUrl + "/pattern.png"); }), "");
}

TEST_F(HttpClientOnWebServer, FollowsRedirectsOnlyToHttpAndHttps) {
    HttpClient client(Trusting());
    EXPECT_TRUE(StartsWith(client.Get(Base() + "/redirect/picture"), kPngSignature));
    EXPECT_NE(FailureOf([&] { client.Get(Base() + "/redirect/ftp"); }), "");
}

TEST(HttpClient, RefusesOtherProtocols) {
    for (const char* url :
         {"ftp://127.0.0.1/pictures/1.png", "file:///etc/hostname", "gopher://127.0.0.1/"}) {
        HttpClient client;
        EXPECT_NE(FailureOf([&] { client.Get(url); }), "") << url;
    }
}

TEST(HttpClient, AClosedPortIsAFailure) {
    HttpClient client;
    const std::string failure = FailureOf([&] {
        client.Get("http://127.0.0.1:" + std::to_string(testenv::UnusedLoopbackPort()) + "/x.png");
    });
    EXPECT_NE(failure, "");
}

TEST(HttpClient, NoPasswordInTheFailureText) {
    HttpClient client;
    const std::string failure = FailureOf([&] {
        client.Get("http://user:secret@127.0.0.1:" + std::to_string(testenv::UnusedLoopbackPort()) +
                   "/x.png");
    });
    EXPECT_NE(failure, "");
    EXPECT_EQ(failure.find("secret"), std::string::npos) << failure;
}

TEST(HttpClient, ASilentServerEndsWithTheInactivityTimeOut) {
    testenv::LoopbackServer silent([](testenv::PeerConnection& peer) { peer.StaySilent(); });
    HttpSettings s;
    s.stallTimeoutSeconds = 1;
    HttpClient client(s);
    const std::string failure = FailureOf(
        [&] { client.Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/stall.png"); });
    EXPECT_NE(failure, "");
}

TEST(HttpClient, AnAbortEndsAHangingDownloadAtOnce) {
    testenv::LoopbackServer silent([](testenv::PeerConnection& peer) { peer.StaySilent(); });
    std::atomic<bool> abort{false};
    HttpSettings s;
    s.stallTimeoutSeconds = 60;  // far longer than the test may take
    s.abortRequested = [&] { return abort.load(); };
    std::thread stopper([&] {
        // Aborted on the connection, or after 20 s at the latest: the check below fails then.
        testsupport::WaitUntil([&] { return silent.Connections() > 0; }, std::chrono::seconds(20));
        abort = true;
    });
    HttpClient client(s);
    const auto started = std::chrono::steady_clock::now();
    const std::string failure = FailureOf(
        [&] { client.Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/stall.png"); });
    stopper.join();
    EXPECT_NE(failure.find("aborted"), std::string::npos) << failure;
    // Well inside the 60 s the time-out would take.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

std::string LocalUrl(const testenv::LoopbackServer& server) {
    return "http://127.0.0.1:" + std::to_string(server.Port()) + "/picture.png";
}

// Reads the request up to its blank line, so closing afterwards does not reset the connection.
std::string ReadRequest(testenv::PeerConnection& peer) {
    std::string request;
    while (request.size() < 4096 && request.find("\r\n\r\n") == std::string::npos) {
        const std::vector<unsigned char> byte = peer.Read(1);
        if (byte.empty()) break;
        request += static_cast<char>(byte[0]);
    }
    return request;
}

// A picture server that answers with the given head and then the body in 64 KiB pieces, as fast
// as the client takes them, until `total` bytes are out (or for ever when total is 0).
testenv::LoopbackServer::Script Answering(std::string head, std::size_t total) {
    return [head, total](testenv::PeerConnection& peer) {
        ReadRequest(peer);
        if (!peer.SendText(head)) return;
        const std::vector<unsigned char> piece(64 * 1024, 'x');
        for (std::size_t sent = 0; (total == 0 || sent < total) && !peer.Stopping();
             sent += piece.size()) {
            if (!peer.Send(piece)) return;
        }
    };
}

TEST(HttpClient, ABodyOverItsLimitIsAFailure) {
    struct Case {
        const char* name;
        std::string head;
    };
    const Case cases[] = {
        {"announced length", "HTTP/1.1 200 OK\r\nContent-Length: 4194304\r\n\r\n"},
        {"no length, ends when the server closes", "HTTP/1.0 200 OK\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::LoopbackServer server(Answering(c.head, 4 * 1024 * 1024));
        HttpSettings s;
        s.maxBodyBytes = 1024 * 1024;
        HttpClient client(s);
        const std::string failure = FailureOf([&] { client.Get(LocalUrl(server)); });
        EXPECT_NE(failure.find("larger than 1048576 bytes"), std::string::npos) << failure;
    }
    // At the limit exactly the body is taken.
    testenv::LoopbackServer server(
        Answering("HTTP/1.1 200 OK\r\nContent-Length: 131072\r\n\r\n", 131072));
    HttpSettings s;
    s.maxBodyBytes = 131072;
    HttpClient client(s);
    EXPECT_EQ(client.Get(LocalUrl(server)).size(), 131072u);
}

// A small compressed body must not become a huge one in memory: no encoding is asked for, and
// one sent anyway is kept as it came.
TEST(HttpClient, TheBodyIsKeptAsSentWithoutDecoding) {
    const std::string body = "not really gzip, and never inflated";
    std::string request;
    testenv::LoopbackServer server([&](testenv::PeerConnection& peer) {
        request = ReadRequest(peer);
        peer.SendText("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    HttpClient client;
    const std::vector<unsigned char> got = client.Get(LocalUrl(server));
    EXPECT_EQ(std::string(got.begin(), got.end()), body);
    EXPECT_EQ(request.find("Accept-Encoding"), std::string::npos) << request;
}

TEST(HttpClient, ATricklingServerEndsWithTheOverallTimeLimit) {
    testenv::LoopbackServer trickling([](testenv::PeerConnection& peer) {
        ReadRequest(peer);
        peer.SendText("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
        // A byte every 100 ms: never silent for long, never done (for 15 s, far past the bound).
        for (int i = 0; i < 150 && !peer.Stopping() && peer.SendText("x"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    HttpSettings s;
    s.stallTimeoutSeconds = 60;
    s.totalTimeoutSeconds = 2;
    HttpClient client(s);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NE(FailureOf([&] { client.Get(LocalUrl(trickling)); }), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// A server that sends as fast as it can never lets a transfer wait: the abort must be seen
// between the pieces of the body too.
TEST(HttpClient, AnAbortEndsAFastEndlessDownload) {
    testenv::LoopbackServer endless(Answering("HTTP/1.0 200 OK\r\n\r\n", 0));
    std::atomic<bool> abort{false};
    HttpSettings s;
    s.maxBodyBytes = std::size_t(1) << 40;
    s.totalTimeoutSeconds = 60;
    s.abortRequested = [&] { return abort.load(); };
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        abort = true;
    });
    HttpClient client(s);
    const auto started = std::chrono::steady_clock::now();
    const std::string failure = FailureOf([&] { client.Get(LocalUrl(endless)); });
    stopper.join();
    EXPECT_NE(failure.find("aborted"), std::string::npos) << failure;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(HttpClient, LoggableUrlDropsTheLogin) {
    EXPECT_EQ(platform::net::LoggableUrl("http://user:pw@host:8080/a@b"), "http://host:8080/a@b");
    EXPECT_EQ(platform::net::LoggableUrl("https://host/path"), "https://host/path");
}

}  // namespace
