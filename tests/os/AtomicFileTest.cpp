// Files replaced at once: the target is the old file or the complete new one, nothing is written
// through a planted name, and a failure names the file, keeps the old one and leaves no temporary.

#include "platform/os/AtomicFile.h"

#include "tests/os/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::os::MoveFileAtomically;
using platform::os::WriteFileAtomically;
using testenv::TempFolder;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The message of what `action` throws; empty when it does not throw std::system_error.
template <typename Action>
std::string FailureOf(Action action) {
    try {
        action();
    } catch (const std::system_error& e) {
        return e.what();
    }
    return {};
}

TEST(WriteFileAtomically, ReplacesAnyOldFileAndGivesTheMode) {
    TempFolder temp;
    const fs::path folder = temp.path();
    const fs::path target = folder / "settings.ini";
    const fs::path victim = folder / "victim";
    std::ofstream(victim) << "keep me";
    struct Case {
        const char* name;
        std::function<void()> before;  // what is at the target beforehand
        fs::perms mode;
        unsigned expectedMode;
    };
    const std::vector<Case> cases = {
        {"no file", [] {}, fs::perms::owner_read | fs::perms::owner_write, 0600},
        {"a read-only file",
         [&] {
             std::ofstream(target) << "old";
             fs::permissions(target, fs::perms::owner_read);
         },
         fs::perms::owner_all | fs::perms::group_read, 0740},
        {"a link to another file", [&] { fs::create_symlink(victim, target); },
         fs::perms::owner_read | fs::perms::owner_write, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        c.before();
        WriteFileAtomically(target, std::string("new\0bytes", 9), c.mode);
        EXPECT_EQ(ReadText(target), std::string("new\0bytes", 9));
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(ModeOf(target), c.expectedMode);
        EXPECT_EQ(ReadText(victim), "keep me");
        EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"settings.ini", "victim"}));
    }
}

TEST(WriteFileAtomically, DefaultsToAPrivateFile) {
    TempFolder temp;
    const fs::path folder = temp.path();
    WriteFileAtomically(folder / "state", "");
    EXPECT_EQ(ReadText(folder / "state"), "");
    EXPECT_EQ(ModeOf(folder / "state"), 0600u);
}

TEST(WriteFileAtomically, AFailureNamesTheFileAndTheReasonAndLeavesNoTemporary) {
    TempFolder temp;
    const fs::path folder = temp.path();
    // A folder where the file should be: the rename cannot replace it.
    fs::create_directory(folder / "busy");
    std::ofstream(folder / "busy" / "inside") << "kept";
    EXPECT_EQ(FailureOf([&] { WriteFileAtomically(folder / "busy", "new"); }),
              "Cannot replace " + (folder / "busy").string() + ": Is a directory");
    EXPECT_EQ(ReadText(folder / "busy" / "inside"), "kept");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"busy"});

    EXPECT_EQ(FailureOf([&] { WriteFileAtomically(folder / "missing" / "file", "new"); }),
              "Cannot create a temporary file for " + (folder / "missing" / "file").string() +
                  ": No such file or directory");
}

// A second file system for the test: the shared-memory one, when it is not the temporary folder's.
std::string OtherFileSystemFolder(const fs::path& besides) {
    struct stat here {
    }, there{};
    if (::stat(besides.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0) return {};
    if (here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0) return {};
    std::string pattern = "/dev/shm/tavrolan-move-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

class MoveFileAtomicallyTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (!other_.empty()) fs::remove_all(other_);
    }
    // Where the moved file comes from: this file system or, when `across`, another one.
    fs::path SourceFolder(bool across) {
        if (!across) return folder_;
        if (other_.empty()) other_ = OtherFileSystemFolder(folder_);
        return other_;
    }
    TempFolder temp_;
    const fs::path folder_ = temp_.path();
    std::string other_;
};

// `from` holds a file moved over a read-only program in the test's folder.
void ExpectMovedFrom(const fs::path& from, const fs::path& folder) {
    const fs::path source = from / "staged";
    const fs::path target = folder / "program";
    std::ofstream(source) << "new program";
    fs::permissions(source, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read);
    std::ofstream(target) << "old program";
    fs::permissions(target, fs::perms::owner_read);

    MoveFileAtomically(source, target);
    EXPECT_EQ(ReadText(target), "new program");
    EXPECT_EQ(ModeOf(target), 0754u);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"program"});
}

TEST_F(MoveFileAtomicallyTest, MovesOverTheTargetKeepingTheMode) {
    ExpectMovedFrom(SourceFolder(false), folder_);
}

TEST_F(MoveFileAtomicallyTest, MovesAcrossFileSystemsByACopyBesideTheTarget) {
    const fs::path from = SourceFolder(true);
    if (from.empty()) GTEST_SKIP() << "/dev/shm is missing or on the temporary folder's disk";
    ExpectMovedFrom(from, folder_);
}

TEST_F(MoveFileAtomicallyTest, AFailedMoveAcrossFileSystemsKeepsBothFilesAndLeavesNoTemporary) {
    const fs::path from = SourceFolder(true);
    if (from.empty()) GTEST_SKIP() << "/dev/shm is missing or on the temporary folder's disk";
    const fs::path source = from / "staged";
    std::ofstream(source) << "new program";
    fs::create_directory(folder_ / "busy");
    EXPECT_EQ(FailureOf([&] { MoveFileAtomically(source, folder_ / "busy"); }),
              "Cannot replace " + (folder_ / "busy").string() + ": Is a directory");
    EXPECT_EQ(ReadText(source), "new program");
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"busy"});
}

TEST_F(MoveFileAtomicallyTest, AMissingSourceIsNamed) {
    std::ofstream(folder_ / "program") << "old program";
    EXPECT_EQ(FailureOf([&] { MoveFileAtomically(folder_ / "gone", folder_ / "program"); }),
              "Cannot move " + (folder_ / "gone").string() + ": No such file or directory");
    EXPECT_EQ(ReadText(folder_ / "program"), "old program");
}

}  // namespace
