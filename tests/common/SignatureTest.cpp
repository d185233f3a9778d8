#include "platform/os/Signature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::os::SignatureTrusted;
using platform::os::SplitTrustedKeys;

// Key pairs made with the openssl tool; the file is signed with the project's release script.
class SignatureTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("sig_test_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        MakeKeyPair("release");
        MakeKeyPair("stranger");
        program_ = (folder_ / "TVRUpdate").string();
        std::ofstream(program_) << "#!/bin/sh\necho updater\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    void MakeKeyPair(const std::string& name) {
        const std::string base = (folder_ / name).string();
        ASSERT_EQ(Run("openssl genpkey -algorithm ed25519 -out '" + base + ".key'"), 0);
        ASSERT_EQ(Run("openssl pkey -in '" + base + ".key' -pubout -out '" + base + ".pub'"), 0);
    }
    static int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }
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
    EXPECT_TRUE(SignatureTrusted(program_, {Pub("stranger"), Pub("release")}));
    EXPECT_FALSE(SignatureTrusted(program_, {Pub("stranger")})) << "untrusted key";
    EXPECT_FALSE(SignatureTrusted(program_, {})) << "no key configured";
    EXPECT_FALSE(SignatureTrusted(program_, {(folder_ / "absent.pub").string()}));

    std::ofstream(program_, std::ios::app) << "rm -rf ~\n";
    EXPECT_FALSE(SignatureTrusted(program_, {Pub("release")})) << "tampered";
}

TEST_F(SignatureTest, AMissingOrMalformedSignatureFails) {
    EXPECT_FALSE(SignatureTrusted(program_, {Pub("release")}));
    std::ofstream(program_ + ".sig") << "short";
    EXPECT_FALSE(SignatureTrusted(program_, {Pub("release")}));
}

TEST(SplitTrustedKeys, SeparatesBySemicolonAndDropsEmptyEntries) {
    EXPECT_EQ(SplitTrustedKeys(" /k/a.pub ; ;/k/b.pub;"), (std::vector<std::string>{"/k/a.pub", "/k/b.pub"}));
    EXPECT_TRUE(SplitTrustedKeys("").empty());
}

} // namespace
