// The HTTP client against the project's web server (nginx on loopback, HTTP and HTTPS with the
// set-up's test CA) and against scripted loopback peers for the failures a real server rarely
// shows: silence and a closed port.

#include "platform/net/HttpClient.h"
#include "tests/os/LoopbackServer.h"
#include "tests/support/TestDatabase.h"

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
        if (settings.picturesUrl.empty() || settings.securePicturesUrl.empty() || settings.caFile.empty()) {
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
    const std::vector<Case> cases = {{settings.picturesUrl + "/pattern.png", &kPngSignature},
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
    const std::string failure = FailureOf([&] { client.Get(settings.picturesUrl + "/missing.png"); });
    EXPECT_NE(failure.find("status 404"), std::string::npos) << failure;
    EXPECT_EQ(client.LastStatus(), 404);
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
    for (const char* url : {"ftp://127.0.0.1/pictures/1.png", "file:///etc/hostname", "gopher://127.0.0.1/"}) {
        HttpClient client;
        EXPECT_NE(FailureOf([&] { client.Get(url); }), "") << url;
    }
}

TEST(HttpClient, AClosedPortIsAFailure) {
    HttpClient client;
    const std::string failure =
        FailureOf([&] { client.Get("http://127.0.0.1:" + std::to_string(testenv::UnusedLoopbackPort()) + "/x.png"); });
    EXPECT_NE(failure, "");
}

TEST(HttpClient, NoPasswordInTheFailureText) {
    HttpClient client;
    const std::string failure = FailureOf([&] {
        client.Get("http://user:secret@127.0.0.1:" + std::to_string(testenv::UnusedLoopbackPort()) + "/x.png");
    });
    EXPECT_NE(failure, "");
    EXPECT_EQ(failure.find("secret"), std::string::npos) << failure;
}

TEST(HttpClient, ASilentServerEndsWithTheInactivityTimeOut) {
    testenv::LoopbackServer silent([](testenv::PeerConnection& peer) { peer.StaySilent(); });
    HttpSettings s;
    s.stallTimeoutSeconds = 1;
    HttpClient client(s);
    const std::string failure =
        FailureOf([&] { client.Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/stall.png"); });
    EXPECT_NE(failure, "");
}

TEST(HttpClient, AnAbortEndsAHangingDownloadAtOnce) {
    testenv::LoopbackServer silent([](testenv::PeerConnection& peer) { peer.StaySilent(); });
    std::atomic<bool> abort{false};
    HttpSettings s;
    s.stallTimeoutSeconds = 60;  // far longer than the test may take
    s.abortRequested = [&] { return abort.load(); };
    std::thread stopper([&] {
        while (silent.Connections() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        abort = true;
    });
    HttpClient client(s);
    const auto started = std::chrono::steady_clock::now();
    const std::string failure =
        FailureOf([&] { client.Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/stall.png"); });
    stopper.join();
    EXPECT_NE(failure.find("aborted"), std::string::npos) << failure;
    // Well inside the 60 s the time-out would take.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST(HttpClient, LoggableUrlDropsTheLogin) {
    EXPECT_EQ(platform::net::LoggableUrl("http://user:pw@host:8080/a@b"), "http://host:8080/a@b");
    EXPECT_EQ(platform::net::LoggableUrl("https://host/path"), "https://host/path");
}

} // namespace
