/*
 * Starts programs and scripts through the platform layer and turns its std::system_error into a
 * false result; other exceptions pass through. A file that lacks execute permission has to go
 * through MakeOwnerExecutable before it is started as a program.
 */
#include "common/ExecNewProcess.h"

#include "platform/os/Process.h"

#include <sys/stat.h>
#include <system_error>

std::string CommandLineText(const std::string& program, const std::vector<std::string>& args) {
    // Arguments are joined without quoting, so the text is for reading and cannot be split back
    // reliably.
    std::string line = program;
    for (const std::string& arg : args) line += ' ' + arg;
    return line;
}

std::string UnableToRunMessage(const std::string& commandLine) {
    return "Unable to run " + commandLine;
}

bool MakeOwnerExecutable(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // The mask 07777 drops the file type bits and keeps the existing permissions, so 0600 becomes
    // 0700.
    return chmod(path.c_str(), (info.st_mode & 07777) | S_IRUSR | S_IXUSR) == 0;
}

bool ExecNewProcess(const std::string& program, const std::vector<std::string>& args, bool wait) {
    try {
        platform::os::StartProcess(program, args, wait);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool MakeOwnerExecutable(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Works on the open file itself, whatever its path names by now.
    return fchmod(descriptor, (info.st_mode & 07777) | S_IRUSR | S_IXUSR) == 0;
}

bool ExecOpenedScript(int descriptor, const std::string& shownPath) {
    try {
        platform::os::StartOpenedScript(descriptor, shownPath, false);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool ExecOpenedProgram(int descriptor, const std::string& shownPath,
                       const std::vector<std::string>& args, bool wait) {
    try {
        platform::os::StartOpenedProgram(descriptor, shownPath, args, wait);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
