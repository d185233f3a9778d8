/*
 * Checks how TAppObj writes user settings to the INI file and reads them back. Some tests save
 * from one object and load into another; others write the INI text by hand, so that reading is
 * judged without SaveIni. Lower-case e-mail, the unreadable password and the private file mode are
 * properties of the file, and the fields in memory keep what was typed. Each test has its own
 * temporary user folders, and timing-log lines are collected through a sink installed for the
 * length of the test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/core/AppUnits.h"
#include "client/core/TimingLog.h"
#include "platform/os/IniFile.h"
#include "tests/support/client/TempUserFolders.h"

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTimingLogSink([this](const std::string& line) { logLines.push_back(line); });
        app.StartStopWatch();
    }
    // The sink holds a pointer to this fixture. It is cleared before the members are destroyed, or
    // a later log line would be added to a dead vector.
    void TearDown() override { SetTimingLogSink({}); }

    std::string IniPath() const { return folders.Root() + "/home/Documents/Tavrolan.INI"; }
    std::string IniText() const {
        std::ifstream in(IniPath());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteIni(const std::string& text) const {
        std::filesystem::create_directories(folders.Root() + "/home/Documents");
        std::ofstream(IniPath()) << text;
    }
    // Loads into a new object, so what it holds can come only from its defaults or the file, not
    // from app.
    TAppObj SavedAndLoaded() {
        app.SaveIni();
        TAppObj loaded;
        loaded.LoadIni();
        return loaded;
    }

    TempUserFolders folders;
    TAppObj app;
    std::vector<std::string> logLines;
};

TEST_F(SettingsFileTest, StoresEmailInLowerCase) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The umlaut is two UTF-8 bytes, C3 84 turning into C3 A4; lowering ASCII letters alone would
    // leave it unchanged.
    const Case cases[] = {
        {"Rider@Example.COM", "rider@example.com"},
        {"\xC3\x84RGER@Stall.DE", "\xC3\xA4rger@stall.de"},  // "ÄRGER" -> "ärger"
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app.Email = c.typed;
        const TAppObj loaded = SavedAndLoaded();
        EXPECT_EQ(loaded.Email, c.stored);
        EXPECT_EQ(platform::os::IniFile::Load(IniPath()).ReadString("User", "Email"), c.stored);
        EXPECT_EQ(app.Email, c.typed);  // only the file gets the lower case
    }
}

TEST_F(SettingsFileTest, PasswordIsNotInClearAndReadsBack) {
    app.Email = "rider@example.com";
    app.UPassword = "Secret-Horse-42";
    app.StayLoggedIn = true;
    app.Producer = true;
    const TAppObj loaded = SavedAndLoaded();
    EXPECT_EQ(IniText().find("Secret-Horse-42"), std::string::npos);
    // Without this, the search above would also pass if no password had been stored at all.
    EXPECT_FALSE(platform::os::IniFile::Load(IniPath()).ReadString("User", "Password").empty());
    EXPECT_EQ(loaded.UPassword, "Secret-Horse-42");
    EXPECT_TRUE(loaded.StayLoggedIn);
    EXPECT_TRUE(loaded.Producer);
}

TEST_F(SettingsFileTest, FileUnderAnotherUsersKeyGivesEmptyPassword) {
    app.Email = "rider@example.com";
    app.UPassword = "Secret-Horse-42";
    app.StayLoggedIn = true;
    app.SaveIni();

    // From here on the stored password belongs to a different key. It must come back empty and
    // replace the old field value, while the other settings still load.
    folders.UseKeyFile("user2.key");
    TAppObj other;
    other.UPassword = "left over";
    other.LoadIni();
    EXPECT_EQ(other.UPassword, "");
    EXPECT_EQ(other.Email, "rider@example.com");
    EXPECT_TRUE(other.StayLoggedIn);
}

TEST_F(SettingsFileTest, ReadsBooleanKeysAsNumbers) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Any number but zero is true. Text that is no number, or no text, counts as zero.
    const Case cases[] = {{"0", false}, {"1", true},    {"2", true},
                          {"-1", true}, {"yes", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("value '") + c.text + "'");
        WriteIni(std::string("[User]\nStayLoggedIn=") + c.text + "\nProducer=" + c.text + "\n");
        TAppObj loaded;
        // Starting from the opposite value makes the test fail if LoadIni leaves the field
        // untouched.
        loaded.StayLoggedIn = !c.expected;
        loaded.Producer = !c.expected;
        loaded.LoadIni();
        EXPECT_EQ(loaded.StayLoggedIn, c.expected);
        EXPECT_EQ(loaded.Producer, c.expected);
    }
}

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndLogsLoad) {
    app.Email = "x";
    app.UPassword = "y";
    app.StayLoggedIn = true;
    app.Producer = true;
    app.LoadIni();
    EXPECT_EQ(app.Email, "");
    EXPECT_EQ(app.UPassword, "");
    EXPECT_FALSE(app.StayLoggedIn);
    EXPECT_FALSE(app.Producer);
    ASSERT_EQ(logLines.size(), 2u);
    // rfind with position 0 tests for a prefix; the rest of the line is not compared.
    EXPECT_EQ(logLines[0].rfind("******** TAppOb.LoadIni Begin: ", 0), 0u) << logLines[0];
    EXPECT_EQ(logLines[1].rfind("******** TAppOb.LoadIni End: ", 0), 0u) << logLines[1];
}

TEST_F(SettingsFileTest, KeepsOtherKeysAndWritesPrivateFile) {
    WriteIni("[Window]\nLeft=10\n[User]\nEmail=old@example.com\nTheme=dark\n");
    ::chmod(IniPath().c_str(), 0644);
    app.Email = "New@Example.com";
    // The file was made 0644 above, so the 0600 checked below must come from this save. Keys that
    // SaveIni does not own have to survive it.
    app.SaveIni();
    const auto ini = platform::os::IniFile::Load(IniPath());
    EXPECT_EQ(ini.ReadString("Window", "Left"), "10");
    EXPECT_EQ(ini.ReadString("User", "Theme"), "dark");
    EXPECT_EQ(ini.ReadString("User", "Email"), "new@example.com");
    EXPECT_EQ(ini.ReadString("User", "StayLoggedIn"), "0");
    struct stat info {};
    ASSERT_EQ(::stat(IniPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(SettingsFileTest, WriteFailureReachesTheCaller) {
    // A folder in the file's place cannot be replaced, also not by root.
    std::filesystem::create_directories(IniPath());
    app.Email = "rider@example.com";
    EXPECT_THROW(app.SaveIni(), std::exception);
}

}  // namespace
