/*
 * Pins the byte format of the saved-state record and how the record is kept on disk. The codec
 * tests compare EncodeSavedState and DecodeSavedState with bytes built by hand, in both
 * directions, then feed in damaged input that must decode to nothing. The TAppObj tests take the
 * record through SaveState and ReadState, where a failed read must leave the object as it was. The
 * store tests work in temporary user folders and handle the record as plain bytes. The layout is
 * eight fields in fixed order: texts as a byte count and UTF-8 bytes, booleans as one byte,
 * integers as four bytes, lowest first.
 */
#include "client/core/SavedState.h"
#include "common/ProductFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/core/AppUnits.h"
#include "platform/os/Folders.h"
#include "tests/support/client/TempUserFolders.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// The size itself is a valid count only below 128. From there on the count needs a second byte, so
// the longer texts below have their count bytes written out by hand.
Bytes Counted(const std::string& s) {  // for texts shorter than 128 bytes
    return Concat({{static_cast<uint8_t>(s.size())}, Text(s)});
}

// The record of a signed-in account on the main screen and its 37 bytes.
SavedStateRecord MainScreenRecord() {
    return {"TVRapp", "PC1", true, 42, 0, "MainFrm", "MainFrm", false};
}
// By offset: App 0-6, MachineName 7-10, LoggedIn 11, CustID 12-15, Invoice 16-19, Path 20-27,
// CurrentScreen 28-35, Producer 36. Tests below patch and cut these bytes by position, so a
// changed example moves their offsets too.
const Bytes kMainScreenBytes = {0x06, 0x54, 0x56, 0x52, 0x61, 0x70, 0x70, 0x03, 0x50, 0x43,
                                0x31, 0x01, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x07, 0x4D, 0x61, 0x69, 0x6E, 0x46, 0x72, 0x6D, 0x07, 0x4D,
                                0x61, 0x69, 0x6E, 0x46, 0x72, 0x6D, 0x00};

struct CodecCase {
    const char* name;
    SavedStateRecord record;
    Bytes bytes;
};

TEST(SavedStateCodec, EncodesAndDecodesEachCase) {
    // 200 is 1 * 128 + 72. The low seven bits go first, with the top bit set because another byte
    // follows: 0x48 becomes 0xC8, then comes 0x01.
    const std::string path200(200, 'p');
    // The literal is split because a hex escape takes in every hex digit that follows it; unsplit,
    // the "c" of "che" would become part of \xBC.
    const std::string umlautName =
        "K\xC3\xBC"
        "che";  // "Küche": 5 letters, 6 UTF-8 bytes
    // The expected bytes are spelled out rather than computed, so an error shared by encoder and
    // decoder still shows. 16384 is 128 * 128, hence two count bytes with no value bits (0x80,
    // 0x80) before 0x01. The lowest int is written as -2147483647 - 1 because 2147483648 does not
    // fit an int; its bytes are 00 00 00 80.
    const CodecCase cases[] = {
        {"main screen example", MainScreenRecord(), kMainScreenBytes},
        {"200-byte path takes a two-byte count",
         {"TVRapp", "PC1", true, 42, 0, path200, "MainFrm", false},
         Concat({Counted("TVRapp"),
                 Counted("PC1"),
                 {0x01},
                 {0x2A, 0, 0, 0},
                 {0, 0, 0, 0},
                 {0xC8, 0x01},
                 Text(path200),
                 Counted("MainFrm"),
                 {0x00}})},
        {"non-ASCII machine name counted in UTF-8 bytes",
         {"TVRapp", umlautName, false, 7, 3, "", "", true},
         Concat({Counted("TVRapp"),
                 {0x06},
                 Text(umlautName),
                 {0x00},
                 {7, 0, 0, 0},
                 {3, 0, 0, 0},
                 {0x00},
                 {0x00},
                 {0x01}})},
        // The count takes 7 bits a byte: the next byte starts at exactly 128 and at 16 384.
        {"127-byte path: the last one-byte count",
         {"TVRapp", "PC1", true, 42, 0, std::string(127, 'p'), "MainFrm", false},
         Concat({Counted("TVRapp"),
                 Counted("PC1"),
                 {0x01},
                 {0x2A, 0, 0, 0},
                 {0, 0, 0, 0},
                 {0x7F},
                 Text(std::string(127, 'p')),
                 Counted("MainFrm"),
                 {0x00}})},
        {"128-byte path: the first two-byte count",
         {"TVRapp", "PC1", true, 42, 0, std::string(128, 'p'), "MainFrm", false},
         Concat({Counted("TVRapp"),
                 Counted("PC1"),
                 {0x01},
                 {0x2A, 0, 0, 0},
                 {0, 0, 0, 0},
                 {0x80, 0x01},
                 Text(std::string(128, 'p')),
                 Counted("MainFrm"),
                 {0x00}})},
        {"16 384-byte path: the first three-byte count",
         {"TVRapp", "PC1", true, 42, 0, std::string(16384, 'p'), "MainFrm", false},
         Concat({Counted("TVRapp"),
                 Counted("PC1"),
                 {0x01},
                 {0x2A, 0, 0, 0},
                 {0, 0, 0, 0},
                 {0x80, 0x80, 0x01},
                 Text(std::string(16384, 'p')),
                 Counted("MainFrm"),
                 {0x00}})},
        {"all empty", {}, Bytes{0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00}},
        {"negative keys in two's complement",
         {"", "", false, -1, -2147483647 - 1, "", "", false},
         Bytes{0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00}},
    };
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeSavedState(c.record), c.bytes);
        const auto decoded = DecodeSavedState(c.bytes);
        // ASSERT rather than EXPECT, since the next line dereferences the optional.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.record);
    }
    EXPECT_EQ(kMainScreenBytes.size(), 37u);
}

TEST(SavedStateCodec, AnyNonZeroBooleanByteReadsTrue) {
    Bytes bytes = kMainScreenBytes;
    // Offset 11 follows the 7 bytes of App and the 4 of MachineName.
    bytes[11] = 0x02;     // LoggedIn
    bytes.back() = 0xFF;  // Producer
    const auto decoded = DecodeSavedState(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->LoggedIn);
    EXPECT_TRUE(decoded->Producer);
}

TEST(SavedStateCodec, RejectsRecordTruncatedAtEveryOffset) {
    // Lengths 0 to 36; the full 37 bytes are left out because they are valid. No field is
    // optional, so even a record lacking only its last byte is refused.
    for (std::size_t length = 0; length < kMainScreenBytes.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(DecodeSavedState(std::span(kMainScreenBytes.data(), length)).has_value());
    }
}

TEST(SavedStateCodec, RejectsDamagedRecords) {
    // All that follows App in a good record. With it appended, the damaged count in front is the
    // only thing wrong.
    const Bytes tail = Concat({Counted("PC1"),
                               {0x01},
                               {0x2A, 0, 0, 0},
                               {0, 0, 0, 0},
                               Counted("MainFrm"),
                               Counted("MainFrm"),
                               {0x00}});
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The six-byte count adds up to zero, so App would be empty and the tail would fit: only the
    // length of the count can cause the refusal. FF FF FF FF 0F carries 4 * 7 + 4 = 32 one bits,
    // far more than the bytes present.
    const Case cases[] = {
        {"count of six bytes", Concat({{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, tail})},
        {"five-byte count beyond the data", Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, tail})},
        {"count one more than the bytes left", Concat({Counted("TVRapp"), {0x04, 'P', 'C', '1'}})},
        {"a byte after the eighth field", Concat({kMainScreenBytes, {0x00}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeSavedState(c.bytes).has_value());
    }
}

TEST(SavedStateOfAppObj, RoundTripsTheEightFieldsAndLeavesOthersAlone) {
    TAppObj saved;
    saved.App = "TVRapp";
    saved.MachineName = "PC1";
    saved.LoggedIn = true;
    saved.CustID = 42;
    saved.Invoice = -1;
    // Path and CurrentScreen differ here, unlike in the main screen example, so swapping the two
    // would be noticed.
    saved.Path = "VODFrm";
    saved.CurrentScreen = "DeviceInfoFrm";
    saved.Producer = true;
    // Email is not among the eight fields and must stay empty in the restored object.
    saved.Email = "not@saved.example";

    TAppObj restored;
    ASSERT_TRUE(restored.ReadState(saved.SaveState()));
    EXPECT_EQ(restored.App, "TVRapp");
    EXPECT_EQ(restored.MachineName, "PC1");
    EXPECT_TRUE(restored.LoggedIn);
    EXPECT_EQ(restored.CustID, 42);
    EXPECT_EQ(restored.Invoice, -1);
    EXPECT_EQ(restored.Path, "VODFrm");
    EXPECT_EQ(restored.CurrentScreen, "DeviceInfoFrm");
    EXPECT_TRUE(restored.Producer);
    EXPECT_EQ(restored.Email, "");
}

TEST(SavedStateOfAppObj, DamagedRecordAssignsNothing) {
    TAppObj app;
    app.App = "TVRapp";
    app.MachineName = "HERE";
    app.CustID = 0;
    // Cut inside CurrentScreen: the fields before it would change if assigned while reading.
    const Bytes full =
        EncodeSavedState({"OTHER", "THERE", true, 99, 5, "MainFrm", "MainFrm", true});
    // The whole record has 38 bytes and CurrentScreen starts at 29. The 35 bytes kept end after
    // its count of 7 and only five letters, so seven fields are readable before the failure.
    const Bytes damaged(full.begin(), full.end() - 3);
    EXPECT_FALSE(app.ReadState(damaged));
    EXPECT_EQ(app.App, "TVRapp");
    EXPECT_EQ(app.MachineName, "HERE");
    EXPECT_FALSE(app.LoggedIn);
    EXPECT_EQ(app.CustID, 0);
    EXPECT_EQ(app.Invoice, 0);
    EXPECT_FALSE(app.Producer);
}

class SavedStateStoreTest : public ::testing::Test {
protected:
    // Declared before the store, so the folders are set up first and outlive it.
    TempUserFolders folders;
    SavedStateStore store;

    static Bytes ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Counts entries under any name, hidden ones included, so a leftover temporary file shows
    // whatever it is called.
    static std::size_t EntriesIn(const std::string& folder) {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
        return n;
    }
};

TEST_F(SavedStateStoreTest, FileLivesInTheStateFolderUnderTheDataModuleName) {
    const std::string program = platform::os::ProgramName();  // "core_tests" here
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(SavedStateStore::FilePath(), folders.Root() + "/home/.local/state/tavrolan/~" +
                                               program + "_FM_TDoruMod_DoruMod.TMP");
}

TEST_F(SavedStateStoreTest, SavesPrivateFileAndLoadsItBack) {
    // A missing file loads as an empty record, not as an error.
    EXPECT_TRUE(store.Load().empty());  // nothing saved yet
    store.Save(kMainScreenBytes);
    EXPECT_EQ(store.Load(), kMainScreenBytes);
    struct stat info {};
    ASSERT_EQ(::stat(SavedStateStore::FilePath().c_str(), &info), 0);
    // The mask drops the file type but keeps the set-id and sticky bits, so the mode must be
    // exactly 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(SavedStateStoreTest, ReplacesTheFileByRenameLeavingNoTemporaryFile) {
    const std::string path = SavedStateStore::FilePath();
    store.Save(kMainScreenBytes);
    // A second name for the old file: an in-place rewrite would change it too.
    const std::string oldCopy = ProductStateFolder() + "/old";
    // A hard link shares the file's content, not just its path. A rename gives the path a new file
    // and leaves the old content under this link.
    ASSERT_EQ(::link(path.c_str(), oldCopy.c_str()), 0);

    const Bytes newer = EncodeSavedState({"TVRapp", "PC2", false, 7, 0, "", "", false});
    store.Save(newer);
    EXPECT_EQ(store.Load(), newer);
    EXPECT_EQ(ReadFile(oldCopy), kMainScreenBytes);
    EXPECT_EQ(EntriesIn(ProductStateFolder()), 2u);  // the record and the old copy only
}

TEST_F(SavedStateStoreTest, EmptyRecordRemovesTheFile) {
    store.Save(kMainScreenBytes);
    // An empty record means there is no state to keep: the file goes away, and Load then answers
    // as it did before the first save.
    store.Save({});
    EXPECT_FALSE(std::filesystem::exists(SavedStateStore::FilePath()));
    EXPECT_NO_THROW(store.Save({}));  // nothing to remove is fine
    EXPECT_TRUE(store.Load().empty());
}

}  // namespace
