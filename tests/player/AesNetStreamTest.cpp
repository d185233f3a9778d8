// The encrypted network stream over the project's web server: a transport stream encrypted with
// openssl (AES-128, ECB, no padding) is served from a folder of the web root made for the test.
#include "client/player/engine/AVPlayer.h"
#include "client/player/engine/avlib.h"
#include "client/player/inputs/OwnInputs.h"
#include "client/player/inputs/StreamProtocol.h"
#include "client/player/view/UiDispatcher.h"

#include "tests/player/TestMedia.h"
#include "tests/player/Waits.h"

extern "C" {
#include <libavutil/crc.h>
}

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Both sides start from this text: the stream takes it as it is, and openssl gets the result of
// TransformKey in hexadecimal.
const char kKeyText[] = "TavrolanTestKey1";

// Reads the file as raw bytes; one that cannot be opened gives an empty vector.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes two digits per byte, the high half first, so 0x4B becomes "4b".
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const auto b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Gives one number per packet in reading order, so two results are equal only when the packets
// agree in count and order and, as far as a checksum can tell, in content. Returns an empty list
// when the stream information cannot be found.
std::vector<std::uint32_t> PacketChecksums(AVFormatContext* ic) {
    std::vector<std::uint32_t> sums;
    if (avformat_find_stream_info(ic, nullptr) < 0) {
        return sums;
    }
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ic, pkt) >= 0) {
        // Mixing in the stream index makes equal data in two different streams give different
        // numbers.
        sums.push_back(av_crc(av_crc_get_table(AV_CRC_32_IEEE), 0, pkt->data, pkt->size) ^
                       static_cast<std::uint32_t>(pkt->stream_index));
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    return sums;
}

// Each test gets its own encrypted copy under the web root, made in SetUp. TearDown deletes the
// folder first; the destructor runs after it and takes the streams out of the registry.
class AesNetStream : public testing::Test {
protected:
    void SetUp() override {
        const char* run = std::getenv("TAVROLAN_RUN");
        // A skip here leaves folder_ empty. TearDown still runs after it, and its check for an
        // empty path keeps it from removing anything.
        if (!run || !*run) {
            GTEST_SKIP() << "TAVROLAN_RUN is not set: no web server to serve the test file";
        }
        LoadFFmpegLibraries();
        UsePlatformUiDispatcher();
        const char* port = std::getenv("TAVROLAN_HTTP_PORT");
        // The process id keeps two runs at the same time from writing into the same folder.
        const std::string name = "aes-test-" + std::to_string(getpid());
        folder_ = std::string(run) + "/www/pictures/" + name;
        std::filesystem::create_directories(folder_);
        plainPath_ = playertest::MediaPath("chunked.ts");
        plain_ = FileBytes(plainPath_);
        // The read cases count in chunks of 256 bytes and need the last one to be whole. It also
        // makes the size a multiple of the 16-byte AES block, which encryption without padding
        // requires.
        ASSERT_EQ(plain_.size() % 256, 0u);
        // Without padding the encrypted file is as long as the plain one, so a position in the
        // stream is the same position in plain_.
        const std::string command = "openssl enc -aes-128-ecb -nopad -K " +
                                    Hex(TAVAESNetStream::TransformKey(kKeyText)) + " -in '" +
                                    plainPath_ + "' -out '" + folder_ + "/chunked.enc'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Sets the modes regardless of the umask, so a web server running under another account
        // can enter the folder and read the file.
        chmod(folder_.c_str(), 0755);
        chmod((folder_ + "/chunked.enc").c_str(), 0644);
        url_ = "http://127.0.0.1:" + std::string(port && *port ? port : "8080") + "/pictures/" +
               name + "/chunked.enc";
    }
    void TearDown() override {
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_);
        }
    }

    // Registers a new encrypted stream of the served file.
    int Register(std::shared_ptr<TAVAESNetStream>* stream = nullptr) {
        auto s = std::make_shared<TAVAESNetStream>(url_, kKeyText);
        if (stream) *stream = s;
        // The handle is kept for the destructor, so a test that stops at a failed assertion still
        // has its stream unregistered.
        handles_.push_back(TSourceRegistry::Instance().Add(TSourceKind::Stream, s));
        return handles_.back();
    }

    ~AesNetStream() override {
        for (const int h : handles_) TSourceRegistry::Instance().Unregister(h);
    }

    std::string folder_, plainPath_, url_;
    std::vector<std::uint8_t> plain_;
    std::vector<int> handles_;
};

TEST_F(AesNetStream, ReadsDecryptWholeChunksAroundThePosition) {
    std::shared_ptr<TAVAESNetStream> stream;
    const int handle = Register(&stream);
    AVIOContext* pb = nullptr;
    TNestedOpen nested;
    nested.whitelist = ParseProtocolList("rtmp,http,https,tcp,tls,udp,rtp,download,buffer,stream");
    ASSERT_EQ(OpenOwnProtocol("stream:" + std::to_string(handle) + ".ts", nested, &pb), 0);

    // A read that runs over a chunk's end stops at the last boundary it reaches: 300 bytes from
    // 250 would end at 550, inside the third chunk, so it stops at 512 and gives 262. A read
    // inside one chunk is filled, as with 10 bytes from 256.
    struct Case {
        std::int64_t position;
        int count;
        int expected;
    } cases[] = {
        {250, 300, 262},  // to the end of the second chunk
        {0, 512, 512},    // whole chunks from a chunk's start
        {256, 10, 10},
        {static_cast<std::int64_t>(plain_.size()) - 100, 300,
         100},  // the resource's end is delivered
        {static_cast<std::int64_t>(plain_.size()), 300, AVERROR_EOF},
    };
    for (const auto& c : cases) {
        // Seeking before each read makes the cases independent of each other, and they move
        // backwards as well as forwards.
        ASSERT_EQ(stream->Seek(c.position, TSeekOrigin::Beginning), c.position);
        std::vector<std::uint8_t> read(static_cast<std::size_t>(c.count));
        EXPECT_EQ(stream->Read(read.data(), c.count), c.expected) << c.position << " " << c.count;
        // At the end of the resource the result is a negative error code, so there are no bytes to
        // compare and no position to work out.
        if (c.expected > 0) {
            EXPECT_TRUE(
                std::equal(read.begin(), read.begin() + c.expected, plain_.begin() + c.position));
            EXPECT_EQ(stream->Position(), c.position + c.expected);
        }
    }
    EXPECT_EQ(stream->Size(), static_cast<std::int64_t>(plain_.size()));
    CloseOwnInput(&pb);
}

TEST_F(AesNetStream, DemuxerReachesTheLastPacket) {
    const int handle = Register();
    const std::string address = "stream:" + std::to_string(handle) + ".ts";
    AVIOContext* pb = nullptr;
    ASSERT_EQ(OpenOwnProtocol(address, TNestedOpen{}, &pb), 0);
    AVFormatContext* ic = avformat_alloc_context();
    ic->pb = pb;
    // With this flag avformat_close_input leaves pb open, so it is closed separately below, and
    // only after the demuxer that reads through it is gone.
    ic->flags |= AVFMT_FLAG_CUSTOM_IO;
    ASSERT_EQ(avformat_open_input(&ic, address.c_str(), nullptr, nullptr), 0);
    const auto sums = PacketChecksums(ic);
    avformat_close_input(&ic);
    CloseOwnInput(&pb);

    AVFormatContext* file = nullptr;
    ASSERT_EQ(avformat_open_input(&file, plainPath_.c_str(), nullptr, nullptr), 0);
    const auto expected = PacketChecksums(file);
    avformat_close_input(&file);
    // Two empty lists would be equal too, so this makes sure that the plain file gave packets to
    // compare with.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(sums, expected);
}

TEST_F(AesNetStream, PlayerPlaysTheEncryptedStreamToItsEnd) {
    const int handle = Register();
    TAVPlayer player;
    std::atomic<int> finished{0};
    player.OnPlaybackFinished = [&](TAVPlayer*) { ++finished; };
    // Declared after player and finished, so it leaves scope before them, and the player its
    // lambda refers to still exists.
    playertest::AtScopeEnd close([&] { player.CloseMovie(); });
    // The list has to cover the outer address, which uses stream, as well as the http address the
    // registered stream reads from.
    player.Options().push_back(
        "protocol_whitelist=rtmp,http,https,tcp,tls,udp,rtp,download,buffer,stream");
    ASSERT_NO_THROW(player.OpenMovie("stream:" + std::to_string(handle) + ".ts", false, true));
    // Waits at most 15 seconds for the end to be reported, so playback that stalls fails the test
    // instead of hanging it.
    EXPECT_TRUE(playertest::PumpUntil([&] { return finished > 0; }, 15000ms));
}

TEST_F(AesNetStream, NestedOpenOutsideTheStreamListIsRefused) {
    // "file" is not among the protocols an encrypted stream may open.
    auto stream = std::make_shared<TAVAESNetStream>("file:" + plainPath_, kKeyText);
    const int handle = TSourceRegistry::Instance().Add(TSourceKind::Stream, stream);
    // This stream does not come from Register, which uses the served address, so its handle is
    // added to the cleanup list by hand.
    handles_.push_back(handle);
    AVIOContext* pb = nullptr;
    EXPECT_LT(OpenOwnProtocol("stream:" + std::to_string(handle), TNestedOpen{}, &pb), 0);
    EXPECT_EQ(pb, nullptr);
}

}  // namespace
