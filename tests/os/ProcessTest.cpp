/*
 * Starts real programs and judges the launcher by what comes back: the exit status, the child's
 * view of its arguments, environment and descriptors, and a file the child writes. Most
 * StartProcess tests go through RunShell, whose script makes the check inside the child and
 * reports it as status 0 or not. The tests of opened files rename another file into the path
 * between opening and starting, so only the descriptor still leads to the first one.
 */
#include "platform/os/Process.h"

#include "tests/os/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

namespace {

using platform::os::StartProcess;

// With "-c", the word after the script becomes $0; the "sh" fills that place so that extraArgs
// begin at $1. The final true makes StartProcess wait and return the status.
int RunShell(const std::string& script, std::vector<std::string> extraArgs = {}) {
    std::vector<std::string> args = {"-c", script, "sh"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return StartProcess("/bin/sh", args, true);
}

TEST(StartProcess, WaitReturnsTheExitStatus) {
    EXPECT_EQ(RunShell("exit 3"), 3);
    EXPECT_EQ(RunShell("exit 0"), 0);
}

TEST(StartProcess, EndBySignalIsReportedAbove128) {
    // $$ is the shell's own pid, so the shell itself dies of the signal: SIGTERM is 15 on Linux,
    // which gives 143.
    EXPECT_EQ(RunShell("kill -TERM $$"), 128 + SIGTERM);
}

// The blank, semicolon and $(x) would be split or expanded if the arguments were joined into one
// command line, and the empty one would vanish, making $# 1 instead of 2.
TEST(StartProcess, ArgumentsArriveVerbatimWithoutAShell) {
    EXPECT_EQ(
        RunShell(R"([ "$#" = 2 ] && [ "$1" = 'a b;c $(x)' ] && [ "$2" = '' ])", {"a b;c $(x)", ""}),
        0);
}

TEST(StartProcess, CallerEnvironmentIsPassed) {
    testenv::ScopedEnv env;
    env.Set("TAVROLAN_PROCESS_TEST", "value 1");
    EXPECT_EQ(RunShell(R"([ "$TAVROLAN_PROCESS_TEST" = 'value 1' ])"), 0);
}

TEST(StartProcess, OpenDescriptorsAreNotInherited) {
    // Opened without close-on-exec, as a library might do.
    const int fd = open("/dev/null", O_RDONLY);
    // Numbers 0 to 2 are the standard streams, which the child keeps; only a higher one can show
    // that the rest are closed.
    ASSERT_GE(fd, 3);
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
    EXPECT_EQ(RunShell("[ ! -e " + fdPath + " ]"), 0);
    // The counter-check: descriptor 2 is visible, so the result above does not come from an
    // unreadable /proc.
    EXPECT_EQ(RunShell("[ -e /proc/self/fd/2 ]"), 0);
    close(fd);
}

TEST(StartProcess, WithoutWaitReturnsThePidOfANewProcessGroup) {
    const int pid = StartProcess("/bin/sleep", {"10"}, false);
    ASSERT_GT(pid, 0);
    // A group id equal to the pid marks the leader of its own group. Nothing here waits for that,
    // so the group must be in place when StartProcess returns.
    EXPECT_EQ(getpgid(pid), pid);
    EXPECT_NE(getpgid(pid), getpgrp());
    kill(pid, SIGKILL);
    int status = 0;
    // Without the wait flag the child is the caller's to reap; otherwise it would stay a zombie.
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
}

TEST(StartProcess, RelativePathIsRefused) {
    for (const std::string path : {"bin/sh", "./bin/sh", "../bin/sh", "sh", ""}) {
        try {
            StartProcess(path, {"-c", "exit 0"}, true);
            // ADD_FAILURE lets the loop go on to the remaining paths, where FAIL would leave the
            // test.
            ADD_FAILURE() << "started " << path;
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::invalid_argument) << path;
        }
    }
}

TEST(StartProcess, MissingProgramThrows) {
    try {
        StartProcess("/nonexistent/program", {}, true);
        FAIL() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

// A file of the test's own with that text and mode.
void WriteFile(const std::string& path, const std::string& text, mode_t mode) {
    // The mode counts only when the file is created, and the umask may take bits from it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Must be closed before the file is started, since Linux can refuse to execute a file open for
    // writing.
    close(fd);
}

// Makes one read of at most 64 bytes, enough for the short outputs here. A file that cannot be
// opened or read gives an empty string, so the caller's comparison fails.
std::string ReadFile(const std::string& path) {
    std::string text(64, '\0');
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return "";
    text.resize(static_cast<std::size_t>(std::max<ssize_t>(read(in, text.data(), text.size()), 0)));
    close(in);
    return text;
}

}  // namespace

// The program opened (and checked) is the one that starts, though its path names another file by
// then: a shell script and a program file alike, with the caller's other descriptors closed.
TEST(StartOpenedProgram, RunsTheFileOpenedNotTheOneInItsPathNow) {
    char pattern[] = "/tmp/opened-program-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string program = folder + "/KXUpdate9", out = folder + "/out";
    WriteFile(program, "#!/bin/sh\necho checked \"$1\" > \"$2\"\n", 0700);
    // Opened before the rename below, which moves only the name: this descriptor keeps the first
    // file alive.
    const int checked = open(program.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(checked, 0);
    const int other = open("/dev/null", O_RDONLY);  // without close-on-exec
    WriteFile(folder + "/swapped", "#!/bin/sh\necho swapped > \"$2\"\n", 0700);
    ASSERT_EQ(rename((folder + "/swapped").c_str(), program.c_str()), 0);

    EXPECT_EQ(platform::os::StartOpenedProgram(checked, program, {"arg", out}, true), 0);
    EXPECT_EQ(ReadFile(out), "checked arg\n");

    const int shell = open("/bin/sh", O_RDONLY | O_CLOEXEC);
    const std::string otherPath = "/proc/self/fd/" + std::to_string(other);
    // The number of `other` may exist in the child only if it names the same file as descriptor 3;
    // still open on /dev/null, it would fail the test.
    EXPECT_EQ(platform::os::StartOpenedProgram(
                  shell, "/bin/sh",
                  {"-c", "[ ! -e " + otherPath + " ] || [ " + otherPath + " -ef /proc/self/fd/3 ]"},
                  true),
              0);
    close(shell);
    close(other);
    close(checked);
    unlink(program.c_str());
    unlink(out.c_str());
    rmdir(folder.c_str());
}

// A command file is read by the shell from the descriptor it was checked through: a file renamed
// into its path afterwards does not run, and the script needs no execute permission.
TEST(StartOpenedScript, TheShellReadsTheFileOpenedNotTheOneInItsPathNow) {
    char pattern[] = "/tmp/opened-script-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string script = folder + "/unreg.sh", out = folder + "/out";
    WriteFile(script, "echo checked > '" + out + "'\n", 0600);
    const int checked = open(script.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(checked, 0);
    WriteFile(folder + "/swapped", "echo swapped > '" + out + "'\n", 0600);
    ASSERT_EQ(rename((folder + "/swapped").c_str(), script.c_str()), 0);

    EXPECT_EQ(platform::os::StartOpenedScript(checked, script, true), 0);
    EXPECT_EQ(ReadFile(out), "checked\n");
    // The path is valid here, so the exception shows that a bad descriptor is not made good by
    // opening the path.
    EXPECT_THROW(platform::os::StartOpenedScript(-1, script, true), std::system_error);
    close(checked);
    unlink(script.c_str());
    unlink(out.c_str());
    rmdir(folder.c_str());
}
