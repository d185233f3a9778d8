/*
 * Checks fetching a file over FTP by running DownloadByRule against real local servers, after
 * testing its parts alone: the name rules, InflateStream and ReplaceFile. Most download tests put
 * bytes in the folder the server serves, often leave an older file in the local folder, run one
 * request and then look at what the local folder holds. What they hold to is that a failed
 * download throws an exception of the right kind and leaves the old destination as it was. The
 * fixtures build on each other: the folders come first, then the server that serves one of them.
 * The tests that need another login or folder layout start their own server.
 */
#include "common/CompressedDownload.h"

#include "tests/support/FtpTestServer.h"
#include "tests/support/VsftpdServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// windowBits: 15 zlib, 15+16 gzip, -15 raw.
Bytes Deflate(const Bytes& plain, int windowBits) {
    // Zeroed fields make zlib use its own allocation functions.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is asked after deflateInit2 because it depends on the chosen settings. With
    // that much room a single call with Z_FINISH can end the stream, and total_out then gives the
    // true length.
    Bytes out(deflateBound(&stream, plain.size()) + 64);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Gives 200000 bytes that repeat every 251: 0, 7, 14 and so on, with byte 36 being 252 % 251 = 1.
// They compress well, yet a lost or shifted byte still shows in a comparison.
Bytes Payload() {
    Bytes bytes;
    for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<unsigned char>((i * 7) % 251));
    return bytes;
}

// A missing file reads as empty, so a comparison with expected bytes fails and nothing is thrown.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct RuleCase {
    const char* name;
    bool compressed;
};

class CompressedSourceRule : public testing::TestWithParam<RuleCase> {};

// The rule looks for "zip" in lower case anywhere in the name, not for an extension:
// "gazipper.exe" counts because of its middle letters, while "upd.Zip" does not.
TEST_P(CompressedSourceRule, OnlyLowerCaseZipAnywhereMeansCompressed) {
    EXPECT_EQ(IsCompressedSource(GetParam().name), GetParam().compressed);
}

INSTANTIATE_TEST_SUITE_P(Names, CompressedSourceRule,
                         testing::Values(RuleCase{"upd.zip", true}, RuleCase{"upd.Zip", false},
                                         RuleCase{"gazipper.exe", true},
                                         RuleCase{"TVRUpdate", false}, RuleCase{"UPD.ZIP", false}));

TEST(BareFileName, RefusesFoldersAndParentSteps) {
    // Two dots are refused even inside a name such as "x..y", where they name no parent folder,
    // and a slash is refused even at the very end.
    for (const char* bad :
         {"", ".", "..", "../TVRUpdate", "a/b", "/usr/bin/env", "x..y", "updates/"}) {
        EXPECT_FALSE(IsBareFileName(bad)) << bad;
    }
    for (const char* good : {"TVRUpdate", "upd.zip", "TVRUpdate.sig"})
        EXPECT_TRUE(IsBareFileName(good)) << good;
}

TEST(InflateStream, ZlibGzipAndRawGiveTheSameBytes) {
    const Bytes plain = Payload();
    // InflateStream is not told which wrapping the data has; it must find out from the bytes
    // themselves.
    for (int windowBits : {15, 15 + 16, -15}) {
        EXPECT_EQ(InflateStream(Deflate(plain, windowBits)), plain) << windowBits;
    }
}

TEST(InflateStream, CorruptOrTruncatedDataIsAnError) {
    const std::string text = "not compressed at all";
    EXPECT_THROW(InflateStream(Bytes(text.begin(), text.end())), std::runtime_error);
    Bytes truncated = Deflate(Payload(), 15 + 16);
    // Half a gzip stream starts with a valid header and good data, so only the missing end gives
    // it away. Empty input must be an error too, not an empty result.
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(InflateStream(truncated), std::runtime_error);
    EXPECT_THROW(InflateStream({}), std::runtime_error);
}

// A small download must not inflate into something huge: past the limit it is damaged.
TEST(InflateStream, MoreThanTheLimitIsDamaged) {
    const Bytes zeros(4 * 1024 * 1024, 0);
    for (int windowBits : {15, 15 + 16, -15}) {
        SCOPED_TRACE(windowBits);
        const Bytes compressed = Deflate(zeros, windowBits);
        // 4 MiB in under 64 KiB is a ratio above 64 to 1, so the compressed size alone gives no
        // hint of what comes out.
        ASSERT_LT(compressed.size(), 64u * 1024);
        EXPECT_THROW(InflateStream(compressed, 1024 * 1024), DamagedDownload);
        EXPECT_EQ(InflateStream(compressed, zeros.size()), zeros);  // exactly the limit is fine
    }
}

// Gives each test an empty pair of folders: remote_ is what a server serves, with the "updates"
// folder that requests name, and local_ is where downloads land. Both lie under base_, so removing
// that one clears everything.
class FolderFixture : public testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("dl_test_" + std::to_string(getpid()));
        // A run that broke off may have left a folder under the same process id; its files would
        // spoil the checks on what local_ holds.
        fs::remove_all(base_);
        remote_ = base_ / "ftp";
        local_ = base_ / "local";
        fs::create_directories(remote_ / "updates");
        fs::create_directories(local_);
    }
    void TearDown() override {
        std::error_code ignored;
        // Entries can't be deleted from a folder without write permission, so the owner's rights
        // come back before remove_all. The error is ignored so that cleaning up goes on
        // regardless.
        fs::permissions(local_, fs::perms::owner_all, ignored);
        fs::remove_all(base_);
    }

    // Builds a request that takes source from the served "updates" folder and stores it as dest in
    // local_. The signature, the size limit and passive mode keep their defaults; a test that
    // needs others sets them on the returned copy.
    DownloadRequest Request(int port, const std::string& source, const std::string& dest) const {
        DownloadRequest request;
        request.server.host = "127.0.0.1";
        request.server.port = port;
        request.server.user = "anonymous";
        request.server.password = "guest";
        request.server.connectTimeoutSeconds = 10;
        request.server.stallTimeoutSeconds = 10;
        request.directory = "updates";
        request.remoteName = source;
        request.localName = dest;
        request.folder = local_.string();
        return request;
    }

    fs::path base_, remote_, local_;
};

using ReplaceFileTest = FolderFixture;

TEST_F(ReplaceFileTest, ReplacesAReadOnlyFileAndLeavesNoTemporary) {
    const fs::path target = local_ / "TVRUpdate";
    WriteFile(target, {1, 2, 3});
    // With mode 0400 the target can't simply be opened for writing by an ordinary user, so the new
    // content has to get there by another way.
    chmod(target.c_str(), 0400);
    ReplaceFile(target.string(), {9, 8});
    EXPECT_EQ(ReadFile(target), (Bytes{9, 8}));
    // Counts the entries of the folder: one means that the target is there and no helper file is
    // left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(local_), fs::directory_iterator()), 1);
}

// Adds a running FTP server to the folders. The order matters at both ends: the folders must exist
// before the server starts to serve them, and the server stops before they are deleted.
class DownloadByRuleTest : public FolderFixture {
protected:
    void SetUp() override {
        FolderFixture::SetUp();
        server_ = std::make_unique<testenv::FtpTestServer>(remote_.string());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a server that isn't running.
        ASSERT_TRUE(server_->Running()) << "pyftpdlib did not start";
    }
    void TearDown() override {
        server_.reset();
        FolderFixture::TearDown();
    }
    std::unique_ptr<testenv::FtpTestServer> server_;
};

struct DownloadCase {
    const char* source;
    int windowBits;  // 0: the file is stored as it is
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one that the fixture already has.
class DownloadByRuleTable : public DownloadByRuleTest,
                            public testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadByRuleTable, ProducesTheDestinationBytes) {
    const Bytes plain = Payload();
    const DownloadCase& c = GetParam();
    // What the server holds; plain stays the expected result in either case.
    const Bytes stored = c.windowBits == 0 ? plain : Deflate(plain, c.windowBits);
    WriteFile(remote_ / "updates" / c.source, stored);
    // An earlier update left a destination and a read-only copy of the source name.
    WriteFile(local_ / "TVRUpdate", {0xEE});
    WriteFile(local_ / c.source, {0xDD});
    // The mode changes only after the file is written, since WriteFile could not open a read-only
    // one. The download then has to replace or remove that file despite its mode.
    chmod((local_ / c.source).c_str(), 0400);

    ASSERT_TRUE(DownloadByRule(Request(server_->Port(), c.source, "TVRUpdate")));
    EXPECT_EQ(ReadFile(local_ / "TVRUpdate"), plain);
    if (c.windowBits != 0) {
        EXPECT_EQ(ReadFile(local_ / c.source), stored);  // the compressed copy stays
    } else {
        EXPECT_FALSE(
            fs::exists(local_ / c.source));  // removed, fetched straight into the destination
    }
}

// The name decides whether to inflate and the data decides how: "upd.zip" comes in all three
// wrappings, while "upd.Zip" misses the rule and is stored and delivered as it is.
INSTANTIATE_TEST_SUITE_P(Sources, DownloadByRuleTable,
                         testing::Values(DownloadCase{"upd.zip", 15},
                                         DownloadCase{"upd.zip", 15 + 16},
                                         DownloadCase{"upd.zip", -15},
                                         DownloadCase{"gazipper.exe", 15 + 16},
                                         DownloadCase{"upd.Zip", 0}));

TEST_F(DownloadByRuleTest, CorruptCompressedDataIsAnErrorAndKeepsTheOldFile) {
    const std::string junk = "this is not a deflate stream";
    WriteFile(remote_ / "updates" / "upd.zip", Bytes(junk.begin(), junk.end()));
    WriteFile(local_ / "TVRUpdate", {0xEE});
    // The transfer itself succeeds here, so the failure is reported as damaged data and not as a
    // network error.
    EXPECT_THROW(DownloadByRule(Request(server_->Port(), "upd.zip", "TVRUpdate")), DamagedDownload);
    EXPECT_EQ(ReadFile(local_ / "TVRUpdate"), (Bytes{0xEE}));
    // Named as its destination: the compressed bytes never take the old file's place.
    WriteFile(local_ / "upd.zip", {0xEE});
    EXPECT_THROW(DownloadByRule(Request(server_->Port(), "upd.zip", "upd.zip")), DamagedDownload);
    EXPECT_EQ(ReadFile(local_ / "upd.zip"), (Bytes{0xEE}));
}

// Inflated into a file beside the destination, a buffer at a time, up to the request's limit; a
// stream that passes it, or breaks off half-way, leaves the old file and no partial one.
TEST_F(DownloadByRuleTest, InflationIsBoundedAndReplacesTheFileOnlyWhenComplete) {
    const Bytes plain = Payload();
    const Bytes gzip = Deflate(plain, 15 + 16);
    WriteFile(remote_ / "updates" / "big.zip", gzip);
    WriteFile(remote_ / "updates" / "cut.zip", Bytes(gzip.begin(), gzip.begin() + gzip.size() / 2));
    WriteFile(local_ / "TVRUpdate", {0xEE});

    DownloadRequest tooSmall = Request(server_->Port(), "big.zip", "TVRUpdate");
    // The payload is 200000 bytes and the limit 199999, so the stream is refused over its very
    // last byte.
    tooSmall.maxInflatedBytes = plain.size() - 1;
    EXPECT_THROW(DownloadByRule(tooSmall), DamagedDownload);
    EXPECT_EQ(ReadFile(local_ / "TVRUpdate"), (Bytes{0xEE}));
    EXPECT_THROW(DownloadByRule(Request(server_->Port(), "cut.zip", "TVRUpdate")), DamagedDownload);
    EXPECT_EQ(ReadFile(local_ / "TVRUpdate"), (Bytes{0xEE}));
    // The two failures above must clear up their partial files. The search takes ".part" anywhere
    // in the name, so a suffix after it would not hide one.
    for (const auto& entry : fs::directory_iterator(local_)) {
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
            << entry.path();
    }

    DownloadRequest exact = Request(server_->Port(), "big.zip", "TVRUpdate");
    // The limit itself is allowed: 200000 bytes pass a limit of 200000.
    exact.maxInflatedBytes = plain.size();
    ASSERT_TRUE(DownloadByRule(exact));
    EXPECT_EQ(ReadFile(local_ / "TVRUpdate"), plain);
}

// An uncompressed file is bounded as it arrives too, and a signature file at what a signature can
// be; each refusal names the file and the limit and leaves the old file.
// The message of the refusal of kind E, or "no refusal".
template <class E>
std::string RefusalOf(const DownloadRequest& request) {
    // Only E and types derived from it are caught. Another exception leaves this function and
    // fails the test, so a matching text proves the kind of error as well as its wording.
    try {
        DownloadByRule(request);
    } catch (const E& error) {
        return error.what();
    }
    return "no refusal";
}

TEST_F(DownloadByRuleTest, APlainFileAndASignatureFileStopAtTheirLimits) {
    const auto refusal = RefusalOf<DamagedDownload>;
    WriteFile(remote_ / "updates" / "release.bin", Bytes(10000, 0x41));
    WriteFile(local_ / "TVRUpdate", {0xEE});
    DownloadRequest plain = Request(server_->Port(), "release.bin", "TVRUpdate");
    // For a file that isn't compressed the same field bounds the bytes as stored: 10000 are
    // refused at 9999 and accepted at 10000 below.
    plain.maxInflatedBytes = 9999;
    EXPECT_EQ(refusal(plain), "release.bin is larger than 9999 bytes: refused");
    EXPECT_EQ(ReadFile(local_ / "TVRUpdate"), (Bytes{0xEE}));
    plain.maxInflatedBytes = 10000;
    EXPECT_TRUE(DownloadByRule(plain));
}

// The signature comes first: a file whose signature is too large or not there is not fetched at
// all, and neither leaves anything behind.
TEST_F(DownloadByRuleTest, AFileWhoseSignatureCannotBeHadIsNotFetched) {
    const auto refusal = RefusalOf<UnsignedDownload>;
    WriteFile(remote_ / "updates" / "signed", Bytes(10, 0x42));
    // One byte over the limit: the expected message names 512 bytes, so this file has 513.
    WriteFile(remote_ / "updates" / "signed.sig", Bytes(kMaxSignatureBytes + 1, 0x43));
    DownloadRequest signedFile = Request(server_->Port(), "signed", "signed");
    signedFile.withSignature = true;
    EXPECT_EQ(refusal(signedFile),
              "The signature signed.sig could not be had (signed.sig is larger than 512 bytes: "
              "not a signature, refused); signed was not fetched");
    EXPECT_FALSE(fs::exists(local_ / "signed.sig"));
    EXPECT_FALSE(fs::exists(local_ / "signed"));

    fs::remove(remote_ / "updates" / "signed.sig");
    // Only the start and the end are compared, because the part between them carries the details
    // of the FTP failure. Each call of refusal runs the whole download again.
    EXPECT_THAT(refusal(signedFile), ::testing::StartsWith("The signature signed.sig could not be "
                                                           "had (FTP download at 127.0.0.1: "));
    EXPECT_THAT(refusal(signedFile), ::testing::EndsWith("); signed was not fetched"));
    EXPECT_FALSE(fs::exists(local_ / "signed.sig"));
    EXPECT_FALSE(fs::exists(local_ / "signed"));
    EXPECT_TRUE(fs::is_empty(local_)) << "nothing is left in the updates folder";
}

TEST_F(DownloadByRuleTest, AMissingRemoteFileIsANetworkErrorAndKeepsTheOldFile) {
    WriteFile(local_ / "TVRUpdate", {0xEE});
    EXPECT_THROW(DownloadByRule(Request(server_->Port(), "absent", "TVRUpdate")),
                 platform::net::NetError);
    EXPECT_EQ(ReadFile(local_ / "TVRUpdate"), (Bytes{0xEE}));
    // Source and destination of the same name: the old file is the one to keep.
    EXPECT_THROW(DownloadByRule(Request(server_->Port(), "TVRUpdate", "TVRUpdate")),
                 platform::net::NetError);
    EXPECT_EQ(ReadFile(local_ / "TVRUpdate"), (Bytes{0xEE}));
}

// The server announces 1 000 bytes and sends 500: the transfer is incomplete, so it fails as a
// network error and the file in place stays exactly as it was.
TEST_F(DownloadByRuleTest, AShortTransferIsANetworkErrorAndKeepsTheOldFile) {
    // This server replaces the fixture's for the test, and the requests go to its port.
    testenv::FtpTestServer shortServer = testenv::FtpTestServer::Short(1000, 500);
    ASSERT_TRUE(shortServer.Running());
    WriteFile(local_ / "TVRUpdate", {0xEE});
    // One name takes the plain path and the other the compressed one. Both must report the broken
    // transfer as a network error; for "upd.zip" that means it is not taken for damaged data.
    for (const char* source : {"TVRUpdate", "upd.zip"}) {
        SCOPED_TRACE(source);
        DownloadRequest request = Request(shortServer.Port(), source, "TVRUpdate");
        request.server.passive = true;
        EXPECT_THROW(DownloadByRule(request), platform::net::NetError);
        EXPECT_EQ(ReadFile(local_ / "TVRUpdate"), (Bytes{0xEE}));
    }
    for (const auto& entry : fs::directory_iterator(local_)) {
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
            << entry.path();
    }
}

TEST_F(DownloadByRuleTest, NamesThatAreNotBareAreRefusedBeforeConnecting) {
    // Remote and local names are checked separately: each request pairs one bad name with a good
    // one, so either alone is enough for a refusal.
    EXPECT_THROW(DownloadByRule(Request(server_->Port(), "../x", "TVRUpdate")),
                 std::invalid_argument);
    EXPECT_THROW(DownloadByRule(Request(server_->Port(), "TVRUpdate", "/tmp/TVRUpdate")),
                 std::invalid_argument);
    EXPECT_THROW(DownloadByRule(Request(server_->Port(), "TVRUpdate", "../TVRUpdate")),
                 std::invalid_argument);
}

TEST_F(DownloadByRuleTest, FetchesTheSignatureBesideTheDestination) {
    WriteFile(remote_ / "updates" / "TVRUpdate", {1, 2});
    WriteFile(remote_ / "updates" / "TVRUpdate.sig", {7, 7});
    // Source and destination differ on purpose: the signature is fetched as "TVRUpdate.sig", after
    // the remote name, but stored as "Updater.sig", after the local one.
    DownloadRequest request = Request(server_->Port(), "TVRUpdate", "Updater");
    request.withSignature = true;
    ASSERT_TRUE(DownloadByRule(request));
    EXPECT_EQ(ReadFile(local_ / "Updater.sig"), (Bytes{7, 7}));
}

// A server whose login folder is not its root: an absolute folder is taken from the root, a
// relative one from the login folder. The login folder holds a decoy at the relative spelling of
// the absolute path.
TEST(DownloadByRuleFolders, AbsoluteFromTheServersRootRelativeFromTheLoginFolder) {
    testenv::VsftpdServer server;
    ASSERT_TRUE(server.Running()) << server.Problem();
    const fs::path served = fs::path(server.Folder()) / "srv" / "updates";
    fs::create_directories(served);
    fs::create_directories(fs::path(server.Home()) / "updates");
    // relative_path drops the leading slash, so /a/srv/updates becomes a/srv/updates under the
    // login folder. Without that, joining an absolute path would discard Home() and the decoy
    // would land on the real folder.
    fs::create_directories(fs::path(server.Home()) / served.relative_path());
    const Bytes plain = Payload();
    WriteFile(served / "upd.zip", Deflate(plain, 15 + 16));
    WriteFile(served / "TVRUpdate", plain);
    for (const fs::path& decoy :
         {fs::path(server.Home()) / served.relative_path(), fs::path(server.Home()) / "updates"}) {
        // The decoys are valid files of two bytes, so a request that ends up in the wrong folder
        // succeeds and only the comparison of the content reveals it.
        WriteFile(decoy / "upd.zip", Deflate({0xDE, 0xC0}, 15 + 16));
        WriteFile(decoy / "TVRUpdate", {0xDE, 0xC0});
    }
    // This name exists only in the login folder, so the relative case can't be met from the
    // absolute one.
    WriteFile(fs::path(server.Home()) / "updates" / "home.zip", Deflate(plain, 15));
    const fs::path local = fs::path(server.Folder()) / "local";
    fs::create_directories(local);

    struct Case {
        std::string directory, source;
        bool passive;
    };
    // The cases mix both transfer modes with compressed and plain sources; one ends its folder
    // with a slash, which must make no difference.
    const Case cases[] = {
        {served.string(), "upd.zip", false},
        {served.string(), "TVRUpdate", true},
        {served.string() + "/", "upd.zip", true},
        {"updates", "home.zip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory + " " + c.source);
        // Without this, the file from the case before could satisfy the comparison. Removing a
        // file that isn't there is no error, so the first case passes too.
        fs::remove(local / "Updater");
        DownloadRequest request;
        request.server = {"127.0.0.1", server.Port(), "anonymous", "", c.passive, 10, 10};
        request.directory = c.directory;
        request.remoteName = c.source;
        request.localName = "Updater";
        request.folder = local.string();
        ASSERT_TRUE(DownloadByRule(request));
        EXPECT_TRUE(ReadFile(local / "Updater") == plain) << "not the file of that folder";
    }
}

TEST(DownloadByRuleLogin, ARefusedLoginIsANetworkErrorAndTouchesNoLocalFile) {
    // The same root is served by the server and used as the local folder, so "upd.zip" stands for
    // an old local copy that a download would replace.
    const fs::path root = fs::temp_directory_path() / ("dl_login_" + std::to_string(getpid()));
    fs::create_directories(root / "updates");
    {
        testenv::FtpTestServer server(root.string(), "tavuser", "right-password");
        ASSERT_TRUE(server.Running());
        DownloadRequest request;
        request.server = {"127.0.0.1", server.Port(), "tavuser", "wrong-password", false, 10, 10};
        request.directory = "updates";
        request.remoteName = "upd.zip";
        request.localName = "TVRUpdate";
        request.folder = root.string();
        std::ofstream(root / "upd.zip") << "kept";
        EXPECT_THROW(DownloadByRule(request), platform::net::NetError);
        EXPECT_TRUE(fs::exists(root / "upd.zip"));  // removed only after a successful login
    }
    fs::remove_all(root);
}

}  // namespace
