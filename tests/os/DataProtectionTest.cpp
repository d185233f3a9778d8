#include "platform/os/DataProtection.h"

#include "platform/os/Base64.h"
#include "tests/os/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// The key location the client uses, looked up again on every call as the client does.
std::string ProtectionKeyPath() {
    return platform::os::ProtectionKeyPath("TAVROLAN_KEY_FILE", "tavrolan/protect.key");
}
std::string Protect(const std::string& plain) {
    return platform::os::Protect(plain, ProtectionKeyPath());
}
std::string Unprotect(const std::string& text) {
    return platform::os::Unprotect(text, ProtectionKeyPath());
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

class DataProtectionTest : public testing::Test {
protected:
    void SetUp() override {
        env.Set("HOME", home.path());
        env.Unset("XDG_CONFIG_HOME");
        UseKeyFile(home / "keys/protect.key");
    }
    void UseKeyFile(const std::string& path) { env.Set("TAVROLAN_KEY_FILE", path); }

    testenv::TempFolder home;
    testenv::ScopedEnv env;
};

class ProtectRoundTrip : public DataProtectionTest,
                         public testing::WithParamInterface<std::string> {};

TEST_P(ProtectRoundTrip, UnprotectGivesBackThePlainText) {
    const std::string protectedText = Protect(GetParam());
    if (!GetParam().empty()) {
        EXPECT_EQ(protectedText.find(GetParam()), std::string::npos);
    }
    EXPECT_EQ(Unprotect(protectedText), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, ProtectRoundTrip,
                         testing::Values(std::string(), "secret", "Pässwörd ✓ 密码 🐎",
                                         std::string("nul\0inside", 10), std::string(5000, 'x')));

TEST_F(DataProtectionTest, SameTextProtectsDifferentlyEachTime) {
    EXPECT_NE(Protect("secret"), Protect("secret"));
}

TEST_F(DataProtectionTest, KeyFileIsCreatedPrivate) {
    Protect("secret");
    EXPECT_EQ(ModeOf(home / "keys/protect.key"), 0600u);
    EXPECT_EQ(ModeOf(home / "keys"), 0700u);
}

TEST_F(DataProtectionTest, AnotherUsersKeyCannotUnprotect) {
    const std::string mine = Protect("secret");
    UseKeyFile(home / "other/protect.key");
    Protect("their own text");  // the other user has a key of their own
    EXPECT_EQ(Unprotect(mine), "");
}

TEST_F(DataProtectionTest, WithoutAKeyNothingUnprotectsAndNoKeyIsMade) {
    const std::string mine = Protect("secret");
    UseKeyFile(home / "missing/protect.key");
    EXPECT_EQ(Unprotect(mine), "");
    EXPECT_FALSE(std::filesystem::exists(home / "missing/protect.key"));
}

TEST_F(DataProtectionTest, DamagedTextReadsAsEmpty) {
    const std::string good = Protect("secret");
    std::vector<std::string> damaged = {"",
                                        "secret",
                                        "v1:",
                                        "v1:not base64!",
                                        good.substr(3),
                                        "v2" + good.substr(2),
                                        good.substr(0, good.size() - 4),
                                        good + "AAAA"};
    // Every byte of nonce, ciphertext and tag is covered by the tag: flip one of each.
    const auto sealed = *platform::os::Base64Decode(good.substr(3));
    for (std::size_t at : {std::size_t{0}, std::size_t{12}, sealed.size() - 1}) {
        auto flipped = sealed;
        flipped[at] ^= 0x01;
        damaged.push_back("v1:" + platform::os::Base64Encode(flipped.data(), flipped.size()));
    }
    for (const std::string& text : damaged) EXPECT_EQ(Unprotect(text), "") << text;
}

TEST_F(DataProtectionTest, DamagedKeyIsNeitherUsedNorReplaced) {
    const std::string mine = Protect("secret");
    { std::ofstream(home / "keys/protect.key", std::ios::trunc) << "short"; }
    EXPECT_EQ(Unprotect(mine), "");
    EXPECT_THROW(Protect("secret"), std::runtime_error);
    std::ifstream in(home / "keys/protect.key");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "short");
}

TEST_F(DataProtectionTest, KeyPathFollowsTheConfigurationFolder) {
    env.Unset("TAVROLAN_KEY_FILE");
    EXPECT_EQ(ProtectionKeyPath(), home / ".config/tavrolan/protect.key");
    env.Set("XDG_CONFIG_HOME", home / "cfg");
    EXPECT_EQ(ProtectionKeyPath(), home / "cfg/tavrolan/protect.key");
    EXPECT_EQ(Unprotect(Protect("secret")), "secret");
    EXPECT_EQ(ModeOf(home / "cfg/tavrolan/protect.key"), 0600u);
    EXPECT_EQ(ModeOf(home / "cfg/tavrolan"), 0700u);
}

TEST_F(DataProtectionTest, ConcurrentFirstUseMakesOneKey) {
    constexpr int kThreads = 8;
    std::vector<std::string> texts(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&texts, i] { texts[i] = Protect("text " + std::to_string(i)); });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(Unprotect(texts[i]), "text " + std::to_string(i));
    // No temporary key file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home / "keys"), {}), 1);
}

}  // namespace
