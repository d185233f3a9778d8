// Settings files: reading is linear in the file's size, names compare without regard to case, and
// saving never writes through a name someone else could have planted.

#include "platform/os/IniFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::os::IniFile;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavrolan-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST(IniFile, NamesCompareWithoutCaseAndARepeatedKeyKeepsItsLastValue) {
    const IniFile ini =
        IniFile::Parse("[User]\nEmail=a@b.c\n[Other]\nX=1\n[user]\nEMAIL=second@b.c\r\nStay=1\n");
    EXPECT_EQ(ini.ReadString("USER", "email"), "second@b.c");
    EXPECT_TRUE(ini.ReadBool("User", "Stay"));
    EXPECT_EQ(ini.ReadInteger("other", "x"), 1);
    // One section per name, each key once, in the order first seen.
    EXPECT_EQ(ini.Text(), "[User]\nEmail=second@b.c\nStay=1\n\n[Other]\nX=1\n");
}

// Many keys read in time proportional to their number: four times the keys may take about four
// times as long, never sixteen (as a search through the keys read so far would).
TEST(IniFile, ReadingGrowsLinearlyWithTheNumberOfKeys) {
    auto fileOf = [](int keys) {
        std::string text = "[Big]\n";
        for (int i = 0; i < keys; ++i)
            text += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
        return text;
    };
    auto bestSeconds = [](const std::string& text) {
        double best = 1e9;
        for (int run = 0; run < 2; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const IniFile ini = IniFile::Parse(text);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            EXPECT_TRUE(ini.Has("big", "key0"));
            best = std::min(best, took.count());
        }
        return best;
    };
    const std::string small = fileOf(10000);
    const std::string large = fileOf(40000);
    const double smallSeconds = bestSeconds(small);
    const double largeSeconds = bestSeconds(large);
    EXPECT_LT(largeSeconds, 8 * smallSeconds + 0.05)
        << smallSeconds << " s for 10 000 keys, " << largeSeconds << " s for 40 000";
    EXPECT_EQ(IniFile::Parse(large).ReadString("Big", "Key39999"), "value 39999");
}

TEST_F(IniFileOnDisk, SavingFollowsNoPlantedLinkAndLeavesNoTemporary) {
    const fs::path target = folder_ / "Tavrolan.INI";
    const fs::path victim = folder_ / "victim";
    std::ofstream(victim) << "keep me";
    // Every name a predictable scheme could use: beside the target, with or without the pid.
    for (const std::string& suffix :
         {std::string(".tmp"), ".tmp" + std::to_string(getpid()), std::string(".part"),
          std::string("~"), std::string(".new")}) {
        fs::create_symlink(victim, target.string() + suffix);
    }
    IniFile ini;
    ini.WriteString("User", "Email", "a@b.c");
    ini.Save(target.string(), 0600);

    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_EQ(ReadText(target), "[User]\nEmail=a@b.c\n");
    EXPECT_FALSE(fs::is_symlink(target));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    int regularFiles = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        if (!entry.is_symlink()) ++regularFiles;
    }
    EXPECT_EQ(regularFiles, 2) << "the target and the victim only";
}

TEST_F(IniFileOnDisk, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    const fs::path target = folder_ / "Tavrolan.INI";
    const fs::path victim = folder_ / "victim";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, target);
    IniFile ini;
    ini.WriteString("User", "Email", "a@b.c");
    ini.Save(target.string(), 0600);
    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(target));
}

}  // namespace
