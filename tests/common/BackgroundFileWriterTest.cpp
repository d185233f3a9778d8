/*
 * Pushes known bytes through BackgroundFileWriter and compares the file on disk with them. Bytes
 * go in two ways: copied from the caller's buffer, or made in the span that Room() hands out and
 * then passed to Write. A file is read back only after Close, which is also where a failed write
 * or observer must surface. The last test lets StreamInflater fill that same span.
 */
#include "common/BackgroundFileWriter.h"
#include "common/CompressedDownload.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes ReadFile(const fs::path& path) {
    // file_size throws when the file is missing, so the test then fails with an error and not on
    // an empty result.
    Bytes bytes(fs::file_size(path));
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// More than the writer's buffers hold at once, so they are reused.
Bytes Payload() {
    Bytes bytes(12u << 20);
    unsigned state = 7;
    for (unsigned char& byte : bytes) {
        // The seed is fixed, so each call gives the same bytes. The top eight bits are taken
        // because the low bits of such a generator repeat after short cycles.
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

class BackgroundFileWriterTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("bgwriter_test_" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(BackgroundFileWriterTest, BytesMadeInPlaceAndCopiedBytesLandInOrderAndAreObservedOnce) {
    const Bytes payload = Payload();
    Bytes observed;
    const fs::path path = folder_ / "out";
    BackgroundFileWriter out(path.string(), [&](const unsigned char* bytes, std::size_t n) {
        observed.insert(observed.end(), bytes, bytes + n);
    });
    std::size_t done = 0;
    // Sizes run 1, 6, 31, 156, 781 and so on, never above 3000001, so odd and even sizes, and with
    // them both ways of writing, are mixed.
    for (std::size_t piece = 1; done < payload.size(); piece = piece * 5 % 3000001 + 1) {
        std::size_t n = std::min(piece, payload.size() - done);
        if (piece % 2 == 0) {  // made in the writer's own room, as inflation does
            const std::span<unsigned char> room = out.Room();
            ASSERT_FALSE(room.empty());
            // The room may be shorter than the piece; n then shrinks, and done advances only by
            // what was written.
            n = std::min(n, room.size());
            std::copy_n(payload.data() + done, n, room.data());
            out.Write(room.data(), n);
        } else {
            out.Write(payload.data() + done, n);
        }
        done += n;
    }
    out.Close(true);
    EXPECT_TRUE(ReadFile(path) == payload);
    EXPECT_TRUE(observed == payload);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BackgroundFileWriterTest, MoreBytesThanTheirRoomAreRefused) {
    BackgroundFileWriter out((folder_ / "out").string(), nullptr);
    const std::span<unsigned char> room = out.Room();
    EXPECT_THROW(out.Write(room.data(), room.size() + 1), std::logic_error);
}

TEST_F(BackgroundFileWriterTest, AFailedWriteOrObserverIsReportedByClose) {
    {
        BackgroundFileWriter out("/dev/full", nullptr);
        const Bytes payload(3u << 20, 1);
        out.Write(payload.data(), payload.size());
        // /dev/full refuses writes for lack of space. The Write above stands outside the
        // expectation, so an exception thrown there would fail the test.
        EXPECT_THROW(out.Close(false), std::runtime_error);
    }
    {
        BackgroundFileWriter out((folder_ / "out").string(), [](const unsigned char*, std::size_t) {
            throw std::runtime_error("observer");
        });
        const Bytes payload(100, 1);
        out.Write(payload.data(), payload.size());
        EXPECT_THROW(out.Close(false), std::runtime_error);
    }
    // A missing folder shows at once: the constructor throws, without waiting for Close.
    EXPECT_THROW(BackgroundFileWriter((folder_ / "none" / "out").string(), nullptr),
                 std::runtime_error);
}

// Inflation straight into the writer's room gives the same file as inflation through a copy.
TEST_F(BackgroundFileWriterTest, InflationIntoTheRoomGivesTheInflatedBytes) {
    const Bytes payload = Payload();
    uLongf size = compressBound(payload.size());
    Bytes compressed(size);
    ASSERT_EQ(compress2(compressed.data(), &size, payload.data(), payload.size(), 1), Z_OK);
    compressed.resize(size);
    const fs::path path = folder_ / "out";
    BackgroundFileWriter out(path.string(), nullptr);
    // The third callback supplies the writer's span to inflate into, and the first passes the
    // result to Write. Both hold out by reference, so out is declared first and outlives the
    // inflater.
    StreamInflater inflater([&](const unsigned char* bytes, std::size_t n) { out.Write(bytes, n); },
                            kMaxInflatedBytes, [&] { return out.Room(); });
    for (std::size_t done = 0; done < compressed.size(); done += 65536) {
        inflater.Feed(compressed.data() + done,
                      std::min<std::size_t>(65536, compressed.size() - done));
    }
    inflater.Finish();
    out.Close(false);
    EXPECT_TRUE(ReadFile(path) == payload);
}

}  // namespace
