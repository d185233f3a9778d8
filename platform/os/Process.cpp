#include "platform/os/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

extern char** environ;

namespace platform::os {

namespace {

class SpawnSettings {
public:
    SpawnSettings() {
        Check(posix_spawn_file_actions_init(&actions_), "preparing");
        if (const int error = posix_spawnattr_init(&attributes_); error != 0) {
            posix_spawn_file_actions_destroy(&actions_);
            throw std::system_error(error, std::generic_category(),
                                    "Cannot start a program: preparing");
        }
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;

    static void Check(int error, const char* step) {
        if (error != 0) {
            throw std::system_error(error, std::generic_category(),
                                    std::string("Cannot start a program: ") + step);
        }
    }
};

int WaitForExit(pid_t pid, const std::string& path) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "Cannot wait for " + path);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return status;
}

}  // namespace

int StartProcess(const std::string& absolutePath, const std::vector<std::string>& args, bool wait) {
    if (absolutePath.empty() || absolutePath.front() != '/') {
        throw std::system_error(
            std::make_error_code(std::errc::invalid_argument),
            "Refusing to start a program without an absolute path: " + absolutePath);
    }

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(absolutePath.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    SpawnSettings settings;
    // Only 0-2 reach the program: no socket, database or key file of ours stays open in it.
    SpawnSettings::Check(posix_spawn_file_actions_addclosefrom_np(&settings.actions_, 3),
                         "descriptors");
    sigset_t noSignals;
    sigemptyset(&noSignals);
    SpawnSettings::Check(posix_spawnattr_setsigmask(&settings.attributes_, &noSignals),
                         "signal mask");
    SpawnSettings::Check(posix_spawnattr_setpgroup(&settings.attributes_, 0), "process group");
    SpawnSettings::Check(posix_spawnattr_setflags(&settings.attributes_,
                                                  POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK),
                         "flags");

    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, absolutePath.c_str(), &settings.actions_,
                                      &settings.attributes_, argv.data(), environ);
        error != 0) {
        throw std::system_error(error, std::generic_category(), "Cannot start " + absolutePath);
    }
    return wait ? WaitForExit(pid, absolutePath) : static_cast<int>(pid);
}

}  // namespace platform::os
