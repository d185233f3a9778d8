// The player over the media library's own inputs: in-process stream addresses, refused
// addresses, the protocol whitelist, and closing while a nested connection stalls.
#include "client/player/engine/AVPlayer.h"
#include "client/player/inputs/DownloadProtocol.h"
#include "client/player/inputs/OwnInputs.h"
#include "client/player/inputs/StreamProtocol.h"
#include "client/player/view/UiDispatcher.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Timing.h"
#include "tests/player/Waits.h"
#include "tests/support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using playertest::PumpUntil;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector and no error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The message of a blocking open's failure, empty when it opened.
std::string OpenError(TAVPlayer& player, const std::string& address) {
    try {
        // The last argument makes the open block until it succeeds or throws; the stall test below
        // passes false to return at once.
        player.OpenMovie(address, false, true);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// The download file name is process-wide state, so it is cleared after each test and cannot reach
// the next one.
class OwnInputsPlayer : public testing::Test {
protected:
    void SetUp() override { UsePlatformUiDispatcher(); }
    void TearDown() override { SetDownloadFileName(""); }
};

TEST_F(OwnInputsPlayer, PlaysAStreamFedByAnotherThreadToItsEnd) {
    // Both bytes and stream are used by the writer thread through references, so they are declared
    // ahead of it and live until it is joined.
    const auto bytes = FileBytes(playertest::MediaPath("chunked.ts"));
    auto stream = std::make_shared<TAVAsyncStream>();
    stream->SetWaitTimeout(20);
    // The writer may be held up longer than the empty waits allow on a busy machine: here only the
    // writer's end ends the stream (the waits' limit has its own test).
    stream->SetRetry(false);
    const int handle = TSourceRegistry::Instance().Add(TSourceKind::Stream, stream);
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size(); at += 4096) {
            stream->Write(bytes.data() + at,
                          static_cast<int>(std::min<std::size_t>(4096, bytes.size() - at)));
            std::this_thread::sleep_for(5ms);
        }
        stream->SetEndOfStream(true);
    });
    TAVPlayer player;
    // Atomic because the callbacks may run on a different thread from the one that checks the
    // counts.
    std::atomic<int> finished{0};
    std::atomic<int> pictures{0};
    player.OnPlaybackFinished = [&](TAVPlayer*) { ++finished; };
    player.OnVideoDisplay = [&](TAVPlayer*, AVFrame*) { ++pictures; };
    playertest::AtScopeEnd close([&] { player.CloseMovie(); });
    const std::string error = OpenError(player, "stream:" + std::to_string(handle) + ".ts");
    // Failures up to the join are only recorded. A fatal one would return while the writer is
    // still joinable, and destroying such a thread ends the process.
    EXPECT_EQ(error, "");
    EXPECT_TRUE(PumpUntil([&] { return finished > 0; }, 60000ms));
    EXPECT_GT(pictures.load(), 10);  // one second of 25 pictures a second, some may be dropped
    // The order matters: the player stops reading first, then the writer finishes, and only then
    // is the handle withdrawn.
    player.CloseMovie();
    writer.join();
    TSourceRegistry::Instance().Unregister(handle);
}

TEST_F(OwnInputsPlayer, AddressesThatNameNoLiveStreamAreRefused) {
    const int bitmap = TSourceRegistry::Instance().Add(
        TSourceKind::Bitmap, std::make_shared<QImage>(8, 8, QImage::Format_RGB32));
    // Registered and withdrawn at once, which gives a well-formed number that was valid a moment
    // ago.
    const int gone =
        TSourceRegistry::Instance().Add(TSourceKind::Stream, std::make_shared<TAVMemoryStream>());
    TSourceRegistry::Instance().Unregister(gone);
    // 4294967297 is 2^32 + 1 and would turn into handle 1 if it were cut to 32 bits.
    const std::string addresses[] = {
        "stream:" + std::to_string(gone) + ".ts",  // unregistered
        "stream:" + std::to_string(bitmap),        // another kind of source
        "stream:12x",
        "stream:-1",
        "stream:4294967297",
        "stream:",
    };
    for (const auto& address : addresses) {
        TAVPlayer player;
        const std::string error = OpenError(player, address);
        // The message has to carry the whole address, scheme included, as the caller gave it.
        EXPECT_NE(error.find("Can not open file " + address + " with error!"), std::string::npos)
            << error;
        EXPECT_FALSE(player.Playing());
    }
    TSourceRegistry::Instance().Unregister(bitmap);
}

TEST_F(OwnInputsPlayer, WhitelistCountsOurNamesAndBoundsNestedOpens) {
    const std::string copy = testing::TempDir() + "own_player_" + std::to_string(getpid()) + ".mp4";
    // Without a file name the download protocol refuses any open, and the refusals below would
    // then prove nothing about the whitelist.
    SetDownloadFileName(copy);
    const std::string movie = "file:" + playertest::MediaPath("av.mp4");
    // Names download, buffer and stream but not file, so the outer protocol is allowed while the
    // nested file open is not.
    const std::string database =
        "protocol_whitelist=rtmp,rtmps,rtmpt,http,https,tcp,tls,udp,rtp,download,buffer,stream";
    // The fourth case turns this round: file is allowed but download is not, so the outer name has
    // to be checked as well. An empty option means no whitelist is set at all.
    struct Case {
        std::string address;
        std::string option;
        bool opens;
    } cases[] = {
        {"download:file:/etc/passwd", database, false},
        {"download:" + movie, database, false},
        {"download:" + movie, "protocol_whitelist=download,file", true},
        {"download:" + movie, "protocol_whitelist=file", false},
        {"buffer:" + movie, "", true},
    };
    for (const auto& c : cases) {
        TAVPlayer player;
        if (!c.option.empty()) {
            player.Options().push_back(c.option);
        }
        const std::string error = OpenError(player, c.address);
        EXPECT_EQ(error.empty(), c.opens) << c.address << " " << c.option << ": " << error;
        // Closed before the copy is removed and before the next case writes to the same name.
        player.CloseMovie();
    }
    std::remove(copy.c_str());
}

// An HTTP server on a loopback port that sends the start of a movie and then nothing more.
class StallingServer {
public:
    explicit StallingServer(std::vector<std::uint8_t> start) : start_(std::move(start)) {
        // The port is known once the constructor returns. The thread starts in the body, when the
        // flags declared after thread_ have been initialised too.
        fd_ = testsupport::ListenOnLoopback(4, port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~StallingServer() {
        // The flag is set before the join, and the listening socket is closed only when the thread
        // no longer polls it. Serve notices the flag within about 20 ms when it is idle.
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    int port() const { return port_; }
    bool sent() const { return sent_; }

private:
    void Serve() {
        // An upper limit of its own, so the thread ends even if the flag is set late.
        const auto end = std::chrono::steady_clock::now() + 20s;
        int client = -1;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            // Watches the listening socket until somebody connects and from then on only that
            // client, so one connection is served in a server's life.
            pollfd p{client < 0 ? fd_ : client, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            if (client < 0) {
                client = accept(fd_, nullptr, nullptr);
                continue;
            }
            char request[4096];
            // Whatever arrives first counts as the request; its text is not read. Zero or less
            // means that the client has gone.
            if (recv(client, request, sizeof request, 0) <= 0) break;
            if (!sent_) {
                // Promises ten million bytes, far more than follow, so the client keeps waiting
                // for the rest and does not see an end.
                const std::string head =
                    "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: "
                    "10000000\r\n\r\n";
                send(client, head.data(), head.size(), MSG_NOSIGNAL);
                send(client, start_.data(), start_.size(), MSG_NOSIGNAL);
                // Set after both sends, so the test starts its wait with the data on its way. The
                // loop then goes on only to hold the connection open.
                sent_ = true;
            }
        }
        if (client >= 0) close(client);
    }

    std::vector<std::uint8_t> start_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> sent_{false};
};

// A close in real time: it runs alone, and the bound is the close's own half second plus the
// scheduling delay the machine gave a thread meanwhile.
TEST_F(OwnInputsPlayer, CloseEndsQuicklyWhileANestedConnectionStalls) {
    PLAYERTEST_RUNS_ALONE();
    auto bytes = FileBytes(playertest::MediaPath("chunked.ts"));
    bytes.resize(bytes.size() / 2);
    for (const char* scheme : {"buffer:", "download:"}) {
        SetDownloadFileName(testing::TempDir() + "own_stall_" + std::to_string(getpid()));
        StallingServer server(bytes);
        TAVPlayer player;
        // Does not block: the open itself may hang on the stalled connection, and a close has to
        // end that too.
        player.OpenMovie(
            std::string(scheme) + "http://127.0.0.1:" + std::to_string(server.port()) + "/live.ts",
            false, false);
        ASSERT_TRUE(PumpUntil([&] { return server.sent(); }, 30000ms)) << scheme;
        // The condition is never true, so this simply runs the event loop for half a second.
        PumpUntil([] { return false; }, 500ms);  // the reader waits for bytes that never come
        double took = 0;
        double late = 0;
        {
            // Measures scheduling delay over the same span as the close. With a worst delay of 0.1
            // s the close may take up to 0.6 s.
            const playertest::LatenessMeter lateness;
            const auto began = std::chrono::steady_clock::now();
            player.CloseMovie();
            took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            late = lateness.Worst();
        }
        EXPECT_FALSE(player.Playing());
        std::remove(DownloadFileName().c_str());
        // Sanitizers slow the code too much for a time limit, so only the behaviour is checked
        // there.
        if (!playertest::kSanitized) {
            EXPECT_LT(took, 0.5 + late) << scheme << " worst scheduling delay " << late << " s";
        }
    }
    PLAYERTEST_SKIP_TIME_CHECKS_IF_SANITIZED();
}

}  // namespace
