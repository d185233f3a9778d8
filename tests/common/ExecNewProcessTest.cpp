/*
 * Runs ExecNewProcess on a shell script that writes each argument it receives on a line of its
 * own, so the tests see exactly what reached the child. The fixture puts the script in a folder
 * named after the process ID, and Recorded reads its output back. That is only sound after a call
 * whose last argument is true, which waits for the child to end.
 */
#include "common/ExecNewProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class ExecNewProcessTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("exec_test_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        script_ = folder_ / "record.sh";
        record_ = folder_ / "args.txt";
        std::ofstream(script_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                               << record_.string() << "'\n";
        // Without the execute bit the script could not be started by its path.
        chmod(script_.c_str(), 0700);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Gives an empty string when the script never ran.
    std::string Recorded() const {
        std::ifstream in(record_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_, script_, record_;
};

TEST_F(ExecNewProcessTest, PassesEachArgumentUnchangedAndWaits) {
    // The blank, semicolon and $(x) arrive as one argument, so no shell has interpreted them.
    ASSERT_TRUE(ExecNewProcess(script_.string(), {"TVRapp", "100129", "a b;$(x)"}, true));
    EXPECT_EQ(Recorded(), "TVRapp\n100129\na b;$(x)\n");
}

TEST_F(ExecNewProcessTest, RefusesARelativePathInsteadOfSearching) {
    const fs::path previous = fs::current_path();
    // Puts the script in the current folder, where a relative name would find it; the old folder
    // is restored before any expectation.
    fs::current_path(folder_);
    const bool started = ExecNewProcess("record.sh", {"x"}, true);
    fs::current_path(previous);
    EXPECT_FALSE(started);
    EXPECT_FALSE(fs::exists(record_));
}

TEST_F(ExecNewProcessTest, AMissingProgramIsAFailure) {
    EXPECT_FALSE(ExecNewProcess((folder_ / "absent").string(), {}, true));
}

TEST(CommandLineText, JoinsWithSingleBlanksAndFormsTheMessage) {
    const std::string line = CommandLineText("/u/TVRUpdate", {"TVRapp", "100129"});
    EXPECT_EQ(line, "/u/TVRUpdate TVRapp 100129");
    EXPECT_EQ(UnableToRunMessage(line), "Unable to run /u/TVRUpdate TVRapp 100129");
}

}  // namespace
