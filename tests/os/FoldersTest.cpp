#include "platform/os/Folders.h"

#include "tests/os/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace platform::os;

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

class FoldersTest : public testing::Test {
protected:
    void SetUp() override {
        env.Set("HOME", home.path());
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR", "COMPUTERNAME"}) {
            env.Unset(name);
        }
    }
    void WriteUserDirs(const std::string& configFolder, const std::string& text) {
        fs::create_directories(configFolder);
        std::ofstream(configFolder + "/user-dirs.dirs") << text;
    }

    testenv::TempFolder home;
    testenv::ScopedEnv env;
};

TEST_F(FoldersTest, ComputerNameComesFromTheEnvironmentWhenSet) {
    env.Set("COMPUTERNAME", "DESK-42");
    EXPECT_EQ(ComputerName(), "DESK-42");
}

TEST_F(FoldersTest, ComputerNameFallsBackToTheHostName) {
    EXPECT_EQ(ComputerName(), HostName());
    env.Set("COMPUTERNAME", "");
    EXPECT_EQ(ComputerName(), HostName());
    EXPECT_FALSE(ComputerName().empty());
}

TEST_F(FoldersTest, DocumentsFromTheEnvironmentIsCreated) {
    env.Set("XDG_DOCUMENTS_DIR", home / "from-env/docs");
    EXPECT_EQ(DocumentsFolder(), home / "from-env/docs");
    EXPECT_TRUE(fs::is_directory(home / "from-env/docs"));
}

TEST_F(FoldersTest, DocumentsFromUserDirsFile) {
    WriteUserDirs(home / ".config",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(DocumentsFolder(), home / "Dokumente");
    EXPECT_TRUE(fs::is_directory(home / "Dokumente"));
}

TEST_F(FoldersTest, UserDirsFileIsReadFromTheConfigurationFolder) {
    env.Set("XDG_CONFIG_HOME", home / "cfg");
    WriteUserDirs(home / "cfg", "XDG_DOCUMENTS_DIR=\"" + (home / "elsewhere") + "\"\n");
    EXPECT_EQ(DocumentsFolder(), home / "elsewhere");
}

TEST_F(FoldersTest, DocumentsDefaultsToHomeDocuments) {
    EXPECT_EQ(DocumentsFolder(), home / "Documents");
    EXPECT_TRUE(fs::is_directory(home / "Documents"));
}

struct UserDirsCase {
    const char* name;
    std::string text;
    std::optional<std::string> expected;
};

class UserDirsParsing : public testing::TestWithParam<UserDirsCase> {};

TEST_P(UserDirsParsing, FindsTheDocumentsEntry) {
    EXPECT_EQ(ParseUserDirsEntry(GetParam().text, "XDG_DOCUMENTS_DIR", "/home/ann"),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDirsParsing,
    testing::Values(
        UserDirsCase{"UnderHome", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", "/home/ann/Docs"},
        UserDirsCase{"HomeItself", "XDG_DOCUMENTS_DIR=\"$HOME/\"", "/home/ann/"},
        UserDirsCase{"Absolute", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/data/docs"},
        UserDirsCase{"EscapedQuote", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"",
                     "/home/ann/My \"Docs\""},
        UserDirsCase{"LaterLineWins",
                     "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"", "/home/ann/b"},
        UserDirsCase{"RelativeIgnored", "XDG_DOCUMENTS_DIR=\"Docs\"", std::nullopt},
        UserDirsCase{"OtherVariableIgnored", "XDG_DOCUMENTS_DIRS=\"/x\"\n$HOMEX=1", std::nullopt},
        UserDirsCase{"HomeLookalikeIgnored", "XDG_DOCUMENTS_DIR=\"$HOMEDIR/x\"", std::nullopt},
        UserDirsCase{"CommentIgnored", "# XDG_DOCUMENTS_DIR=\"/x\"", std::nullopt},
        UserDirsCase{"UnquotedIgnored", "XDG_DOCUMENTS_DIR=/x", std::nullopt},
        UserDirsCase{"UnterminatedIgnored", "XDG_DOCUMENTS_DIR=\"/x", std::nullopt},
        UserDirsCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<UserDirsCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST_F(FoldersTest, StateFolderDefaultsUnderHomeWithMode0700) {
    EXPECT_EQ(StateFolder("tavrolan"), home / ".local/state/tavrolan");
    EXPECT_EQ(ModeOf(home / ".local/state/tavrolan"), 0700u);
}

TEST_F(FoldersTest, StateFolderFollowsXdgStateHome) {
    env.Set("XDG_STATE_HOME", home / "state");
    EXPECT_EQ(StateFolder("tavrolan"), home / "state/tavrolan");
    EXPECT_EQ(ModeOf(home / "state/tavrolan"), 0700u);
}

TEST_F(FoldersTest, RelativeXdgStateHomeIsIgnored) {
    env.Set("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(StateFolder("tavrolan"), home / ".local/state/tavrolan");
}

TEST_F(FoldersTest, StateFolderMadeOpenBeforeIsClosedTo0700) {
    fs::create_directories(home / ".local/state/tavrolan");
    chmod((home / ".local/state/tavrolan").c_str(), 0755);
    StateFolder("tavrolan");
    EXPECT_EQ(ModeOf(home / ".local/state/tavrolan"), 0700u);
}

TEST_F(FoldersTest, StateFolderThatIsAFileIsAnError) {
    fs::create_directories(home / ".local/state");
    std::ofstream(home / ".local/state/tavrolan") << "not a folder";
    EXPECT_THROW(StateFolder("tavrolan"), std::system_error);
}

TEST_F(FoldersTest, ProgramNameIsTheExecutablesName) {
    EXPECT_EQ(ProgramName(), "os_tests");
}

}  // namespace
