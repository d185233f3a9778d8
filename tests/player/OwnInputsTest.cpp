// The media library's own inputs without a player: source handles, protocol lists, the AES block
// routine, the memory stream a writer feeds, and the copying protocols over local files.
#include "client/player/engine/avlib.h"
#include "client/player/inputs/BufferProtocol.h"
#include "client/player/inputs/DownloadProtocol.h"
#include "client/player/inputs/OwnInputs.h"
#include "client/player/inputs/StreamProtocol.h"
#include "client/player/inputs/aes.h"

#include "tests/player/TestMedia.h"

extern "C" {
#include <libavutil/aes.h>
#include <libavutil/crc.h>
}

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    // A missing file reads as an empty vector, so a test that compares two files should also check
    // that there is something in them.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempPath(const std::string& name) {
    // The process id keeps test processes that run at the same time from writing to each other's
    // files.
    return testing::TempDir() + "own_inputs_" + std::to_string(getpid()) + "_" + name;
}

class OwnInputs : public testing::Test {
protected:
    void SetUp() override { LoadFFmpegLibraries(); }
    // The name is shared by the whole process; clearing it keeps a later test from writing to this
    // one's file.
    void TearDown() override { SetDownloadFileName(""); }
};

// ---- handles and registry ----

struct HandleCase {
    const char* text;
    // The value the parser must return, with -1 for a text it refuses.
    int handle;
};

TEST_F(OwnInputs, SourceHandlesAreStrictPositiveDecimals) {
    // A handle may carry one extension and leading zeros, but no sign, space or second dot.
    // 2147483647 is the largest int and the next number is refused. 4294967297 would become 1 if
    // cut to 32 bits, and the twenty nines do not fit 64 bits either.
    const HandleCase cases[] = {
        {"5", 5},
        {"5.ts", 5},
        {"2147483647", 2147483647},
        {"007.flv", 7},
        {"0", -1},
        {"-1", -1},
        {"+5", -1},
        {" 5", -1},
        {"12x", -1},
        {"12x.ts", -1},
        {"5.a.ts", -1},
        {"", -1},
        {".ts", -1},
        {"2147483648", -1},
        {"4294967297", -1},
        {"99999999999999999999", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSourceHandle(c.text), c.handle) << c.text;
    }
}

TEST_F(OwnInputs, RegistryFindsBySourceKindAndSharesOwnership) {
    auto& registry = TSourceRegistry::Instance();
    auto stream = std::make_shared<TAVMemoryStream>();
    const int handle = registry.Add(TSourceKind::Stream, stream);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(registry.Get<TAVMemoryStream>(TSourceKind::Stream, handle), stream);
    // The handle is live, but asking for it under another kind finds nothing.
    EXPECT_EQ(registry.Find(TSourceKind::Bitmap, handle), nullptr);

    const int other = registry.Add(TSourceKind::Stream, std::make_shared<TAVMemoryStream>());
    EXPECT_NE(other, handle);

    // A reader that still holds the source keeps it after the program unregistered it.
    std::weak_ptr<TAVMemoryStream> watch = stream;
    // Now the test, the registry and the reader each own the stream. The next two lines drop the
    // first two owners, so the weak pointer shows whether the reader alone keeps it alive.
    auto reader = registry.Get<TAVMemoryStream>(TSourceKind::Stream, handle);
    stream.reset();
    registry.Unregister(handle);
    EXPECT_EQ(registry.Find(TSourceKind::Stream, handle), nullptr);
    EXPECT_FALSE(watch.expired());
    reader.reset();
    EXPECT_TRUE(watch.expired());
    registry.Unregister(other);
}

// ---- protocol lists ----

TEST_F(OwnInputs, NestedListIsTheIntersection) {
    const auto list = [](const char* text) { return ParseProtocolList(text); };
    // Null and an empty text differ. Null means no list and so no limit, and the intersection then
    // is simply the other list. Lists with nothing in common, "rtmp" and "http", give a list that
    // exists but is empty.
    struct Case {
        const char* outer;
        const char* inner;
        const char* expected;  // null: no list at all
    } cases[] = {
        {nullptr, nullptr, nullptr},
        {nullptr, "stream,http,tcp", "stream,http,tcp"},
        {"rtmp,http,tcp,download", nullptr, "rtmp,http,tcp,download"},
        {"rtmp,http,tcp,download", "stream,http,https,tls,tcp", "http,tcp"},
        {"rtmp", "http", ""},
    };
    for (const auto& c : cases) {
        const TProtocolList both = IntersectProtocolLists(list(c.outer), list(c.inner));
        if (!c.expected) {
            EXPECT_FALSE(both.has_value());
        } else {
            // Checked before the list is joined, because an empty intersection must not turn into
            // no list, which would allow everything.
            ASSERT_TRUE(both.has_value());
            EXPECT_EQ(JoinProtocolList(*both), c.expected);
        }
    }
    EXPECT_FALSE(ProtocolAllowed(list("rtmp,http"), "file"));
    EXPECT_TRUE(ProtocolAllowed(list(nullptr), "file"));
}

// ---- AES ----

TEST_F(OwnInputs, AesMatchesTheStandardVectorBothWays) {
    const std::uint8_t key[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                  0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
    const std::uint8_t plain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                    0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const std::uint8_t cipher[16] = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                     0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    AVAES* encrypt = av_aes_alloc();
    AVAES* decrypt = av_aes_alloc();
    // FFmpeg prepares a context for one direction: the last argument is 0 to encrypt and 1 to
    // decrypt, hence the two contexts.
    ASSERT_EQ(av_aes_init(encrypt, key, 128, 0), 0);
    ASSERT_EQ(av_aes_init(decrypt, key, 128, 1), 0);

    // Two blocks and a tail shorter than a block, which stays as it is.
    std::vector<std::uint8_t> buffer(plain, plain + 16);
    // The same block twice, 35 bytes in all with the tail. Each block is encrypted on its own, so
    // both must give the same cipher bytes.
    buffer.insert(buffer.end(), plain, plain + 16);
    buffer.insert(buffer.end(), {1, 2, 3});
    AesEcbCrypt(encrypt, buffer.data(), static_cast<int>(buffer.size()), true);
    for (int block = 0; block < 2; ++block) {
        EXPECT_TRUE(std::equal(cipher, cipher + 16, buffer.begin() + block * 16)) << block;
    }
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.end() - 3, buffer.end()),
              (std::vector<std::uint8_t>{1, 2, 3}));
    // Runs in place over the same 35 bytes, so this also shows that the encrypted blocks can be
    // turned back.
    AesEcbCrypt(decrypt, buffer.data(), static_cast<int>(buffer.size()), false);
    EXPECT_TRUE(std::equal(plain, plain + 16, buffer.begin()));
    EXPECT_TRUE(std::equal(plain, plain + 16, buffer.begin() + 16));
    av_free(encrypt);
    av_free(decrypt);
}

TEST_F(OwnInputs, EncryptedStreamTakesOnlySixteenCharacterKeys) {
    // One character too few and one too many are refused in the constructor, before any connection
    // is tried.
    for (const char* key : {"", "123456789012345", "12345678901234567"}) {
        EXPECT_THROW(TAVAESNetStream("http://127.0.0.1/x", key), std::invalid_argument) << key;
    }
    // Constructing the stream does not connect, so the test needs no server at this address.
    TAVAESNetStream stream("http://127.0.0.1/x", "1234567890123456");
    const std::uint8_t byte = 0;
    // Data can only be read from this stream: writing and encrypting throw, while a failed read is
    // reported as an error code.
    EXPECT_THROW(stream.Write(&byte, 1), std::runtime_error);
    EXPECT_THROW(stream.EncryptText("x"), std::runtime_error);
    EXPECT_EQ(stream.Read(const_cast<std::uint8_t*>(&byte), 1), AVERROR(EIO));  // not opened
}

// ---- the memory stream a writer feeds ----

// Reads until the stream gives something other than EAGAIN; counts the EAGAIN answers.
int EmptyWaitsUntil(TAVAsyncStream& stream, int* result, int limit = 100) {
    std::uint8_t buffer[64];
    // Eleven EAGAIN answers followed by the end return 11: the read that ended the loop is not
    // counted.
    for (int waits = 0; waits < limit; ++waits) {
        *result = stream.Read(buffer, sizeof buffer);
        if (*result != AVERROR(EAGAIN)) {
            return waits;
        }
    }
    *result = AVERROR(EAGAIN);
    // Reached only when all the reads were empty, so a result equal to the limit comes with EAGAIN
    // in *result.
    return limit;
}

TEST_F(OwnInputs, AsyncStreamEndsAfterTwelveEmptyWaitsInARow) {
    // The twelfth empty wait in a row gives the end of the stream, so a reader sees EAGAIN eleven
    // times. With retry off the count has no effect, and the helper stops at its limit of 100.
    struct Case {
        const char* name;
        bool retry;
        int dataAfterWaits;  // -1: no data at all
        int expectedWaits;   // EAGAIN answers before the end (after the data, when there is some)
        int expectedResult;
    } cases[] = {
        {"NoDataEndsAfterElevenWaits", true, -1, 11, AVERROR_EOF},
        {"RetryOffNeverEnds", false, -1, 100, AVERROR(EAGAIN)},
        {"DataAfterEightWaitsStartsTheCountAgain", true, 8, 11, AVERROR_EOF},
    };
    for (const auto& c : cases) {
        TAVAsyncStream stream;
        // One millisecond a wait keeps even the hundred waits of the second case short.
        stream.SetWaitTimeout(1);
        stream.SetRetry(c.retry);
        int result = 0;
        if (c.dataAfterWaits >= 0) {
            // Here the limit serves to make exactly eight empty waits. Had the count gone on after
            // the data, the end would come after three more waits and not after eleven.
            EXPECT_EQ(EmptyWaitsUntil(stream, &result, c.dataAfterWaits), c.dataAfterWaits)
                << c.name;
            const std::uint8_t data[3] = {1, 2, 3};
            stream.Write(data, 3);
            std::uint8_t read[8];
            EXPECT_EQ(stream.Read(read, sizeof read), 3) << c.name;
        }
        EXPECT_EQ(EmptyWaitsUntil(stream, &result), c.expectedWaits) << c.name;
        EXPECT_EQ(result, c.expectedResult) << c.name;
    }
}

TEST_F(OwnInputs, AsyncStreamDeliversEverythingWrittenBeforeTheEnd) {
    TAVAsyncStream stream;
    stream.SetWaitTimeout(1);
    const std::uint8_t data[5] = {1, 2, 3, 4, 5};
    stream.Write(data, 5);
    // The end is set while five bytes are still unread; they must come out first, as four and then
    // one.
    stream.SetEndOfStream(true);
    std::uint8_t read[4];
    EXPECT_EQ(stream.Read(read, 4), 4);
    EXPECT_EQ(stream.Read(read, 4), 1);
    EXPECT_EQ(read[0], 5);
    EXPECT_EQ(stream.Read(read, 4), AVERROR_EOF);
    // The read that met the end did not move the position.
    EXPECT_EQ(stream.Position(), 5);
}

TEST_F(OwnInputs, AsyncStreamWriterIsNotHeldByAWaitingReader) {
    TAVAsyncStream stream;
    // Ten seconds, so a reader that slept through its whole wait would be told apart clearly from
    // one woken by the data.
    stream.SetWaitTimeout(10000);
    int result = 0;
    std::uint8_t read[8];
    std::thread reader([&] { result = stream.Read(read, sizeof read); });
    std::this_thread::sleep_for(50ms);  // the reader waits by now
    const auto before = std::chrono::steady_clock::now();
    const std::uint8_t data[2] = {7, 8};
    // Has to return while the reader is still waiting, so the wait must not keep a lock that the
    // writer needs.
    stream.Write(data, 2);
    // The join also makes it right to look at result, which the reader thread wrote without a
    // lock.
    reader.join();
    // The reader woke with the data, long before its wait would have ended.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5000ms);
    EXPECT_EQ(result, 2);
}

// ---- copying protocols ----

// Reads a whole input through the library and returns a checksum of every packet in order.
std::vector<std::uint32_t> PacketChecksums(AVFormatContext* ic) {
    std::vector<std::uint32_t> sums;
    // A failure gives an empty list, the same as an input without packets, so callers that compare
    // two lists should also check that one is not empty. Packets read while probing are kept by
    // the library and still come out of av_read_frame.
    if (avformat_find_stream_info(ic, nullptr) < 0) {
        return sums;
    }
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ic, pkt) >= 0) {
        // The stream index is mixed in, so equal data that turns up in another stream changes the
        // sum.
        sums.push_back(av_crc(av_crc_get_table(AV_CRC_32_IEEE), 0, pkt->data, pkt->size) ^
                       static_cast<std::uint32_t>(pkt->stream_index));
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    return sums;
}

std::vector<std::uint32_t> PacketChecksumsOfFile(const std::string& path) {
    // The reference: the same file read by FFmpeg's own file protocol, with none of ours in
    // between.
    AVFormatContext* ic = nullptr;
    if (avformat_open_input(&ic, path.c_str(), nullptr, nullptr) < 0) {
        return {};
    }
    auto sums = PacketChecksums(ic);
    avformat_close_input(&ic);
    return sums;
}

// An input opened over one of our protocols, closed (context first) at the end of the scope.
class OwnInput {
public:
    explicit OwnInput(const std::string& url, const char* whitelist = nullptr) {
        TNestedOpen nested;
        // A null whitelist becomes no list, which puts no limit on the nested opens.
        nested.whitelist = ParseProtocolList(whitelist);
        opened = OpenOwnProtocol(url, nested, &pb);
        if (opened == 0) {
            ic = avformat_alloc_context();
            ic->pb = pb;
            // Tells the library that pb belongs to the caller, so closing the context leaves it
            // open. The destructor therefore closes it separately.
            ic->flags |= AVFMT_FLAG_CUSTOM_IO;
            // On failure the library has already freed the context and nulled ic, while pb stays
            // open until the destructor.
            if (avformat_open_input(&ic, url.c_str(), nullptr, nullptr) < 0) {
                opened = -1;
            }
        }
    }
    ~OwnInput() {
        // The context goes first because it still refers to pb. After a refused open both pointers
        // are null, and both calls accept that.
        avformat_close_input(&ic);
        CloseOwnInput(&pb);
    }
    int opened = -1;
    AVIOContext* pb = nullptr;
    AVFormatContext* ic = nullptr;
};

TEST_F(OwnInputs, DownloadCopyEqualsTheSourceAlsoWhenTheDemuxerSeeks) {
    // The MP4's index comes last: the demuxer reads it first and then seeks back.
    for (const char* movie : {"av.mp4", "chunked.ts"}) {
        const std::string source = playertest::MediaPath(movie);
        const std::string copy = TempPath(std::string("copy_") + movie);
        // Has to be set before the open, which fails without a name.
        SetDownloadFileName(copy);
        std::vector<std::uint32_t> sums;
        {
            OwnInput input("download:file:" + source);
            ASSERT_EQ(input.opened, 0) << movie;
            // The input ends with this scope, so the copy is closed and complete before its bytes
            // are compared below.
            sums = PacketChecksums(input.ic);
        }
        EXPECT_EQ(sums, PacketChecksumsOfFile(source)) << movie;
        // Two failed reads would give two equal empty lists; this rules that out.
        EXPECT_FALSE(sums.empty());
        // The packets could match with parts of the file never fetched, so the copy is compared
        // byte for byte too.
        EXPECT_EQ(FileBytes(copy), FileBytes(source)) << movie;
        std::remove(copy.c_str());
    }
}

TEST_F(OwnInputs, DownloadRefusesTheOpenWithoutAFileName) {
    SetDownloadFileName("");
    AVIOContext* pb = nullptr;
    EXPECT_EQ(
        OpenOwnProtocol("download:file:" + playertest::MediaPath("av.mp4"), TNestedOpen{}, &pb),
        AVERROR(EINVAL));
    // A refused open leaves the caller's pointer null, with nothing to close.
    EXPECT_EQ(pb, nullptr);
}

TEST_F(OwnInputs, NestedOpensKeepToTheCallersList) {
    // A name is set so that the refusals below come from the whitelist and not from a missing file
    // name.
    SetDownloadFileName(TempPath("refused"));
    const std::string file = "file:" + playertest::MediaPath("av.mp4");
    // The list is checked at each level. In "buffer:download:file:" all three names must be on it,
    // and leaving out download is enough for a refusal although buffer and file are allowed.
    struct Case {
        std::string url;
        const char* whitelist;
        bool opens;
    } cases[] = {
        {"download:" + file, "rtmp,http,https,tcp,tls,udp,rtp,download,buffer,stream", false},
        {"download:/etc/passwd", "rtmp,http,https,tcp,tls,udp,rtp,download,buffer,stream", false},
        {"buffer:download:" + file, "buffer,download,file", true},
        {"buffer:download:" + file, "buffer,file", false},  // the nested own name counts too
        {"download:" + file, "file", false},                // so does the outer one
        {"download:" + file, nullptr, true},
    };
    for (const auto& c : cases) {
        AVIOContext* pb = nullptr;
        TNestedOpen nested;
        nested.whitelist = ParseProtocolList(c.whitelist);
        const int opened = OpenOwnProtocol(c.url, nested, &pb);
        EXPECT_EQ(opened == 0, c.opens) << c.url << " / " << (c.whitelist ? c.whitelist : "(none)");
        // The pointer is set exactly when the open succeeds.
        EXPECT_EQ(pb != nullptr, c.opens);
        // Called for the refused cases too, with a null pointer.
        CloseOwnInput(&pb);
    }
    std::remove(TempPath("refused").c_str());
}

// A stream that fails after its first bytes.
class FailingStream : public TAVMemoryStream {
public:
    explicit FailingStream(int good) : good_(good) {}
    int Read(std::uint8_t* buffer, int count) override {
        // Gives an error and not an end of stream, so a reader must be able to tell the two apart.
        if (FPosition >= good_) return AVERROR(ECONNRESET);
        // Cuts the last good read short: with 1000 good bytes a request for 4096 gives 1000, and
        // the next one fails.
        const int n = std::min(count, static_cast<int>(good_ - FPosition));
        std::fill(buffer, buffer + n, 0x5a);
        FPosition += n;
        return n;
    }

private:
    int good_;
};

TEST_F(OwnInputs, BufferFillsWholeReadsAndKeepsBytesBeforeAnError) {
    const std::string source = playertest::MediaPath("alac.m4a");
    const auto bytes = FileBytes(source);
    // The file must hold more than 85536 bytes, so that something is left for the third read. It
    // may hold at most 151072, since that read asks for 65536 bytes and must get all the rest.
    ASSERT_GT(bytes.size(), 65536u + 20000u);
    AVIOContext* pb = nullptr;
    ASSERT_EQ(OpenOwnProtocol("buffer:file:" + source, TNestedOpen{}, &pb), 0);
    std::vector<std::uint8_t> read(65536);
    // The context's own read function: one call, one whole request.
    EXPECT_EQ(pb->read_packet(pb->opaque, read.data(), 20000), 20000);
    // Starts at byte 20000, where the first read stopped, so the comparison also shows that no
    // byte was lost or repeated between the calls.
    EXPECT_EQ(pb->read_packet(pb->opaque, read.data(), 65536), 65536);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin() + 20000));
    const int rest = static_cast<int>(bytes.size()) - 20000 - 65536;
    EXPECT_EQ(pb->read_packet(pb->opaque, read.data(), 65536), rest);  // the short final read
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + rest, bytes.begin() + 20000 + 65536));
    EXPECT_EQ(pb->read_packet(pb->opaque, read.data(), 65536), AVERROR_EOF);
    CloseOwnInput(&pb);

    const int handle =
        TSourceRegistry::Instance().Add(TSourceKind::Stream, std::make_shared<FailingStream>(1000));
    ASSERT_EQ(OpenOwnProtocol("buffer:stream:" + std::to_string(handle), TNestedOpen{}, &pb), 0);
    // The error struck while this request was being filled. The bytes already read are returned
    // first and the error is kept for the next call.
    EXPECT_EQ(pb->read_packet(pb->opaque, read.data(), 4096), 1000);
    EXPECT_EQ(pb->read_packet(pb->opaque, read.data(), 4096), AVERROR(ECONNRESET));
    // Closed before the handle is withdrawn, and the pointer can be used again for another open.
    CloseOwnInput(&pb);
    TSourceRegistry::Instance().Unregister(handle);
}

// ---- the stream protocol ----

TEST_F(OwnInputs, StreamWrittenInPiecesByAnotherThreadReadsLikeTheFile) {
    const std::string source = playertest::MediaPath("chunked.ts");
    const auto bytes = FileBytes(source);
    auto stream = std::make_shared<TAVAsyncStream>();
    // Longer than the writer's pauses of 3 ms, so the reader normally finds data within one wait.
    stream->SetWaitTimeout(20);
    const int handle = TSourceRegistry::Instance().Add(TSourceKind::Stream, stream);
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size(); at += 4096) {
            stream->Write(bytes.data() + at,
                          static_cast<int>(std::min<std::size_t>(4096, bytes.size() - at)));
            std::this_thread::sleep_for(3ms);
        }
        stream->SetEndOfStream(true);
    });
    std::vector<std::uint32_t> sums;
    {
        // The extension in the address is what the library probes by.
        OwnInput input("stream:" + std::to_string(handle) + ".ts");
        // Not a fatal check: returning here would destroy the writer thread before it is joined,
        // which ends the process.
        EXPECT_EQ(input.opened, 0);
        if (input.opened == 0) {
            EXPECT_STREQ(input.ic->iformat->name, "mpegts");
            sums = PacketChecksums(input.ic);
        }
    }
    // Joined after the input is closed, so the stream and the bytes outlive both sides that use
    // them.
    writer.join();
    EXPECT_EQ(sums, PacketChecksumsOfFile(source));
    TSourceRegistry::Instance().Unregister(handle);
}

TEST_F(OwnInputs, AStreamWhoseAddressNamesItselfIsRefused) {
    auto& registry = TSourceRegistry::Instance();
    // Handles count up: the next one is the stream's own.
    const int probe = registry.Add(TSourceKind::Stream, std::make_shared<TAVMemoryStream>());
    // Only the number is needed: the stream's address must be written before the stream itself can
    // be registered.
    registry.Unregister(probe);
    auto stream = std::make_shared<TAVAESNetStream>("stream:" + std::to_string(probe + 1),
                                                    "1234567890123456");
    const int handle = registry.Add(TSourceKind::Stream, stream);
    // The test rests on handles being given out one after another; if that changes, it stops here
    // and does not report a false result below.
    ASSERT_EQ(handle, probe + 1);
    AVIOContext* pb = nullptr;
    // The open has to notice that it came back to the same stream and give ELOOP, where it would
    // otherwise open itself without end.
    EXPECT_EQ(OpenOwnProtocol("stream:" + std::to_string(handle), TNestedOpen{}, &pb),
              AVERROR(ELOOP));
    EXPECT_EQ(pb, nullptr);
    registry.Unregister(handle);
}

TEST_F(OwnInputs, StreamSeeksFollowTheKindOfStream) {
    auto memory = std::make_shared<TAVMemoryStream>();
    const std::uint8_t data[100] = {};
    memory->Write(data, 100);
    auto async = std::make_shared<TAVAsyncStream>();
    // Both streams hold the same 100 bytes, so differences in the table come from the kind of
    // stream alone.
    async->Write(data, 100);
    const int m = TSourceRegistry::Instance().Add(TSourceKind::Stream, memory);
    const int a = TSourceRegistry::Instance().Add(TSourceKind::Stream, async);
    AVIOContext* mpb = nullptr;
    AVIOContext* apb = nullptr;
    ASSERT_EQ(OpenOwnProtocol("stream:" + std::to_string(m), TNestedOpen{}, &mpb), 0);
    ASSERT_EQ(OpenOwnProtocol("stream:" + std::to_string(a), TNestedOpen{}, &apb), 0);
    // The rows build on each other: 40 is set first, so 10 from the current position gives 50. The
    // memory stream may go past its end to 200, counts back from 100 to 90 and states its size.
    // The async stream refuses these last three with -1.
    struct Case {
        std::int64_t position;
        int whence;
        std::int64_t memoryResult, asyncResult;
    } cases[] = {
        {40, SEEK_SET, 40, 40},  {10, SEEK_CUR, 50, 50},    {200, SEEK_SET, 200, -1},
        {-10, SEEK_END, 90, -1}, {0, AVSEEK_SIZE, 100, -1},
    };
    for (const auto& c : cases) {
        // Calls the context's own seek function, because avio_seek could answer from its buffer
        // without asking the stream.
        EXPECT_EQ(mpb->seek(mpb->opaque, c.position, c.whence), c.memoryResult)
            << c.whence << " " << c.position;
        EXPECT_EQ(apb->seek(apb->opaque, c.position, c.whence), c.asyncResult)
            << c.whence << " " << c.position;
    }
    // The contexts are closed while their streams are still registered; the handles go last.
    CloseOwnInput(&mpb);
    CloseOwnInput(&apb);
    TSourceRegistry::Instance().Unregister(m);
    TSourceRegistry::Instance().Unregister(a);
}

}  // namespace
