/*
 * Checks two ways of verifying an Ed25519 signature, against known answers and against each other:
 * SignatureTrusted takes the path of a file with its .sig beside it, while SignatureCheck takes
 * the bytes in pieces through Update and gives its verdict in Trusted. The fixture makes real key
 * pairs and signs through the release script, so a test has to call Sign before it can expect
 * acceptance. Hand-built PEM files then supply keys that are no proper public keys, first to the
 * checks and then to the settings reader, which must drop them.
 */
#include "platform/os/Signature.h"

#include "common/InstallSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;
using platform::os::SignatureCheck;
using platform::os::SignatureTrusted;
using platform::os::SplitTrustedKeys;

// Key pairs made with the openssl tool; the file is signed with the project's release script.
class SignatureTest : public testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps test programs running at the same time apart. Tests within one
        // process reuse the name, so TearDown has to remove the folder.
        folder_ = fs::temp_directory_path() / ("sig_test_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        MakeKeyPair("release");
        // A well-formed key that never signs the program, for telling an untrusted key from a
        // broken one.
        MakeKeyPair("stranger");
        program_ = (folder_ / "TVRUpdate").string();
        std::ofstream(program_) << "#!/bin/sh\necho updater\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    void MakeKeyPair(const std::string& name) {
        const std::string base = (folder_ / name).string();
        // A failed ASSERT leaves only this helper, not the test that called it. The single quotes
        // keep a path with blanks in one piece.
        ASSERT_EQ(Run("openssl genpkey -algorithm ed25519 -out '" + base + ".key'"), 0);
        ASSERT_EQ(Run("openssl pkey -in '" + base + ".key' -pubout -out '" + base + ".pub'"), 0);
    }
    static int Run(const std::string& command) {
        // All output is discarded, so the status is the only sign of failure; 0 means success.
        return std::system((command + " >/dev/null 2>&1").c_str());
    }
    // Signs program_ as it is on disk at this moment and leaves the signature in program_ +
    // ".sig". Any later write to the program makes that signature stale.
    int Sign(const std::string& keyName) {
        return Run(std::string("bash '") + TAVROLAN_SOURCE_DIR + "/scripts/sign-release.sh' '" +
                   (folder_ / (keyName + ".key")).string() + "' '" + program_ + "'");
    }
    std::string Pub(const std::string& name) const { return (folder_ / (name + ".pub")).string(); }

    fs::path folder_;
    std::string program_;
};

TEST_F(SignatureTest, AcceptsOnlyAnUntouchedFileSignedByATrustedKey) {
    ASSERT_EQ(Sign("release"), 0);
    EXPECT_TRUE(SignatureTrusted(program_, {Pub("release")}));
    // One matching key is enough, wherever it stands in the list.
    EXPECT_TRUE(SignatureTrusted(program_, {Pub("stranger"), Pub("release")}));
    EXPECT_FALSE(SignatureTrusted(program_, {Pub("stranger")})) << "untrusted key";
    EXPECT_FALSE(SignatureTrusted(program_, {})) << "no key configured";
    // A key file that does not exist counts as no match and throws nothing.
    EXPECT_FALSE(SignatureTrusted(program_, {(folder_ / "absent.pub").string()}));

    // Appended after signing, while the .sig stays as it was.
    std::ofstream(program_, std::ios::app) << "rm -rf ~\n";
    EXPECT_FALSE(SignatureTrusted(program_, {Pub("release")})) << "tampered";
}

TEST_F(SignatureTest, AMissingOrMalformedSignatureFails) {
    // This test never calls Sign, so at first there is no .sig at all, and then one of five bytes
    // instead of 64.
    EXPECT_FALSE(SignatureTrusted(program_, {Pub("release")}));
    std::ofstream(program_ + ".sig") << "short";
    EXPECT_FALSE(SignatureTrusted(program_, {Pub("release")}));
}

std::vector<unsigned char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The check over passing bytes, fed in uneven pieces.
bool CheckedWhileStreamed(const std::vector<unsigned char>& data,
                          const std::vector<unsigned char>& signature,
                          const std::vector<std::string>& keys) {
    SignatureCheck check(signature, keys);
    std::size_t done = 0;
    // The pieces grow as 1, 4, 13, 40, 121, 364 and so on, so their ends fall at odd places in the
    // data. For 1000 bytes the first six cover 543 and the seventh is cut to the remaining 457.
    for (std::size_t piece = 1; done < data.size(); piece = piece * 3 + 1) {
        const std::size_t n = std::min(piece, data.size() - done);
        check.Update(data.data() + done, n);
        done += n;
    }
    return check.Trusted();
}

// Whatever the file check (OpenSSL's own verification) says of a file, the streamed check says too
// (the openssl tool signs no empty file).
TEST_F(SignatureTest, TheStreamedCheckAgreesWithTheFileCheck) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(42);
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{64}, std::size_t{1000}, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> data(size);
        for (unsigned char& byte : data) byte = static_cast<unsigned char>(random());
        std::ofstream(program_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        ASSERT_EQ(Sign("release"), 0);
        // Kept in memory because the lambda below overwrites the .sig file for each case.
        const std::vector<unsigned char> signature = Bytes(program_ + ".sig");
        ASSERT_EQ(signature.size(), 64u);
        // Writes the given bytes and signature to disk, runs both checks and expects them to
        // agree, so each expectation on the returned verdict covers the two at once. Both files
        // are rewritten on every call, so no case inherits the damage of the one before. The
        // temporary streams close at the end of their statements, which gets the data into the
        // files before they are read.
        const auto both = [&](const std::vector<unsigned char>& bytes,
                              const std::vector<unsigned char>& sig,
                              const std::vector<std::string>& keys) {
            std::ofstream(program_, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            std::ofstream(program_ + ".sig", std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(sig.data()),
                       static_cast<std::streamsize>(sig.size()));
            const bool streamed = CheckedWhileStreamed(bytes, sig, keys);
            EXPECT_EQ(streamed, SignatureTrusted(program_, keys));
            return streamed;
        };
        EXPECT_TRUE(both(data, signature, {Pub("release")}));
        EXPECT_TRUE(both(data, signature, {Pub("stranger"), Pub("release")}));
        EXPECT_FALSE(both(data, signature, {Pub("stranger")}));
        EXPECT_FALSE(both(data, signature, {}));
        EXPECT_FALSE(both(data, signature, {(folder_ / "absent.pub").string()}));
        if (!data.empty()) {
            std::vector<unsigned char> tampered = data;
            // Flips one bit in the middle; for a single byte, that is byte 0.
            tampered[tampered.size() / 2] ^= 1;
            EXPECT_FALSE(both(tampered, signature, {Pub("release")})) << "tampered";
        }
        std::vector<unsigned char> longer = data;
        longer.push_back(0);
        EXPECT_FALSE(both(longer, signature, {Pub("release")})) << "one byte more";
        // Bytes 0 to 31 of the signature are R and 32 to 63 are S. Bits 3 and 255 fall in the
        // first and last byte of R, bits 263 and 511 in the first and last byte of S, so damage to
        // either half is covered.
        for (const std::size_t bit :
             {std::size_t{3}, std::size_t{255}, std::size_t{256 + 7}, std::size_t{511}}) {
            std::vector<unsigned char> bent = signature;
            bent[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
            EXPECT_FALSE(both(data, bent, {Pub("release")})) << "signature bit " << bit;
        }
        // S + L is the same number modulo the group order, but another spelling: refused.
        static const unsigned char kOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                                 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                                                 0,    0,    0,    0,    0,    0,    0,    0,
                                                 0,    0,    0,    0,    0,    0,    0,    0x10};
        // Adds the group order to S in place, byte by byte from the lowest, since both numbers are
        // little-endian. S is below the order, which is a little over 2^252, so the sum still fits
        // in 32 bytes and no carry is lost at the end.
        std::vector<unsigned char> respelled = signature;
        unsigned carry = 0;
        for (int i = 0; i < 32; ++i) {
            // For example, 0x20 + 0xed = 0x10d stores 0x0d and carries 1 into the next byte.
            const unsigned sum = respelled[32 + i] + kOrder[i] + carry;
            respelled[32 + i] = static_cast<unsigned char>(sum);
            carry = sum >> 8;
        }
        EXPECT_FALSE(both(data, respelled, {Pub("release")})) << "S + L";
        std::vector<unsigned char> cut(signature.begin(), signature.end() - 1);
        EXPECT_FALSE(both(data, cut, {Pub("release")})) << "63 bytes";
        EXPECT_FALSE(both(data, {}, {Pub("release")})) << "no signature";
    }
}

// A PEM public-key file holding the given 32 bytes as the Ed25519 point, whatever they are.
void WriteRawKey(const std::string& path, const std::string& hex) {
    // The SubjectPublicKeyInfo of an Ed25519 key, up to its 32 bytes.
    std::string der("\x30\x2a\x30\x05\x06\x03\x2b\x65\x70\x03\x21\x00", 12);
    // Two hex digits make one byte: 64 digits add 32 bytes to the 12 already there, 44 in all.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        der += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    // Base64 by hand: three bytes form a 24-bit number that is cut into four 6-bit digits. The 44
    // bytes make 14 full groups and one of two bytes, so the text has 60 characters and ends in a
    // single '='.
    for (std::size_t i = 0; i < der.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(der[i]) << 16;
        if (i + 1 < der.size()) n |= static_cast<unsigned char>(der[i + 1]) << 8;
        if (i + 2 < der.size()) n |= static_cast<unsigned char>(der[i + 2]);
        base64 += digits[(n >> 18) & 63];
        base64 += digits[(n >> 12) & 63];
        base64 += i + 1 < der.size() ? digits[(n >> 6) & 63] : '=';
        base64 += i + 2 < der.size() ? digits[n & 63] : '=';
    }
    std::ofstream(path) << "-----BEGIN PUBLIC KEY-----\n"
                        << base64 << "\n-----END PUBLIC KEY-----\n";
}

// The eight points of small order, spellings of points that are not canonical, and encodings of
// no point: each is refused as a trusted key, and a signature crafted for the neutral point (R
// the neutral point, S = 0, valid for any file under that key) passes no check.
TEST_F(SignatureTest, KeysOfSmallOrderNonCanonicalOrOffTheCurveAreRefused) {
    // Sixty digits are thirty bytes of 0xff, the middle of several encodings below. An encoding is
    // y, lowest byte first, with the top bit of the last byte as the sign of x; entries that
    // differ only in 05 and 85, or 7a and fa, at the end are the same y with the other sign.
    const std::string ff30(60, 'f');
    const std::pair<std::string, const char*> keys[] = {
        {"01" + std::string(62, '0'), "a point of small order"},  // order 1, the neutral point
        {"ec" + ff30 + "7f", "a point of small order"},           // order 2
        {std::string(64, '0'), "a point of small order"},         // order 4
        {std::string(62, '0') + "80", "a point of small order"},  // order 4
        {"26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
         "a point of small order"},  // order 8
        {"26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
         "a point of small order"},
        {"c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
         "a point of small order"},
        {"c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
         "a point of small order"},
        {"01" + std::string(60, '0') + "80", "not a canonical encoding"},  // x = 0 with a sign
        {"ed" + ff30 + "7f", "not a canonical encoding"},                  // y = p
        {"ee" + ff30 + "7f", "not a canonical encoding"},                  // y = p + 1
        {"02" + std::string(62, '0'), "not a point of the curve"},
    };
    // Gives the program a genuine .sig, so the refusals below do not come from a missing one.
    ASSERT_EQ(Sign("release"), 0);
    // Real keys pass, whichever of the two roots their x takes.
    for (int i = 0; i < 12; ++i) {
        // Either sign of x is about equally likely, so the chance that twelve keys all share one
        // is roughly 1 in 2048.
        const std::string name = "real" + std::to_string(i);
        MakeKeyPair(name);
        EXPECT_EQ(platform::os::TrustedKeyProblem(Pub(name)), "") << name;
    }
    // R is 1 followed by zeros, the neutral point, and S is 0. Verification asks whether S times
    // the base point equals R plus a hash multiple of the key; with a neutral key both sides are
    // neutral whatever the file holds, so only refusing the key itself stops this signature.
    const std::vector<unsigned char> crafted = [] {
        std::vector<unsigned char> bytes(64, 0);
        bytes[0] = 1;
        return bytes;
    }();
    for (const auto& [hex, problem] : keys) {
        SCOPED_TRACE(hex);
        const std::string path = (folder_ / "crafted.pub").string();
        WriteRawKey(path, hex);
        // The reason is compared word for word; an empty string means the key is fit for use, as
        // for the real keys above.
        EXPECT_EQ(platform::os::TrustedKeyProblem(path), problem);
        EXPECT_FALSE(SignatureTrusted(program_, {path}));
        SignatureCheck check(crafted, {path});
        const std::string text = "any file at all";
        check.Update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        EXPECT_FALSE(check.Trusted());
    }
}

// Where the settings are read: the small-order key is dropped, the setting and reason named.
TEST_F(SignatureTest, TheSettingsFileDropsAKeyOfSmallOrderNamingTheSetting) {
    const std::string zero = (folder_ / "zero.pub").string();
    WriteRawKey(zero, std::string(64, '0'));
    const std::string conf = (folder_ / "tavrolan.conf").string();
    // One good and one bad key in the same setting: the bad one must go without taking the good
    // one with it.
    std::ofstream(conf) << "[Signing]\nTrustedKeys=" << Pub("release") << "; " << zero << "\n";
    const InstallSettings settings = InstallSettings::FromFile(conf);
    EXPECT_EQ(settings.trustedKeys, Pub("release"));
    EXPECT_EQ(settings.refusedSettings,
              std::vector<std::string>{"[Signing] TrustedKeys: " + zero +
                                       " is refused, a point of small order"});
    EXPECT_EQ(settings.RefusalNote(), " (" + settings.refusedSettings[0] + ")");
}

TEST(SplitTrustedKeys, SeparatesBySemicolonAndDropsEmptyEntries) {
    // Blanks around an entry are trimmed. The entry of blanks only and the empty one after the
    // last semicolon disappear, and the order is kept.
    EXPECT_EQ(SplitTrustedKeys(" /k/a.pub ; ;/k/b.pub;"),
              (std::vector<std::string>{"/k/a.pub", "/k/b.pub"}));
    EXPECT_TRUE(SplitTrustedKeys("").empty());
}

}  // namespace
