/*
 * Starts programs through posix_spawn and, on request, waits for them to end. The three public
 * functions check their path or descriptor and then share Spawn, which builds the argument vector,
 * fills a SpawnSettings with descriptor, signal and group rules, and returns either the process id
 * or the WaitForExit result. Failures to start or wait surface as std::system_error carrying the
 * system's error number.
 */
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
        // A throwing constructor never reaches the destructor, so the file actions initialised
        // just before are released by hand here.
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
    // A copy would make two destructors destroy the same spawn objects.
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;

    // The posix_spawn family returns its error number instead of setting errno, so the result is
    // passed in directly.
    static void Check(int error, const char* step) {
        if (error != 0) {
            throw std::system_error(error, std::generic_category(),
                                    std::string("Cannot start a program: ") + step);
        }
    }
};

int WaitForExit(pid_t pid, const std::string& path) {
    int status = 0;
    // A signal handler can interrupt the wait; only EINTR is retried.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "Cannot wait for " + path);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program killed by signal 9 gives 137, as in a shell; a program that itself exits with 137
    // looks the same.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return status;
}

}  // namespace

namespace {

// `program` is what the kernel starts; argv[0] is `shownPath`. With `descriptor` >= 0 it becomes
// the program's descriptor 3 (the one `program` names) and stays open in it.
int Spawn(const std::string& program, const std::string& shownPath, int descriptor,
          const std::vector<std::string>& args, bool wait) {
    std::vector<char*> argv;
    // Two extra slots: argv[0] and the closing null. The pointers borrow from shownPath and args,
    // which outlive the spawn call.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(shownPath.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    SpawnSettings settings;
    // File actions run in the order added: the copy to 3 must precede the closing from 4 up, which
    // would otherwise close a source such as descriptor 7 first.
    if (descriptor >= 0) {
        SpawnSettings::Check(posix_spawn_file_actions_adddup2(&settings.actions_, descriptor, 3),
                             "descriptor");
    }
    // Only 0-2 reach the program: no socket, database or key file of ours stays open in it.
    SpawnSettings::Check(
        posix_spawn_file_actions_addclosefrom_np(&settings.actions_, descriptor >= 0 ? 4 : 3),
        "descriptors");
    // A blocked-signal mask survives exec, so without this the program would inherit whatever the
    // calling thread blocks.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    SpawnSettings::Check(posix_spawnattr_setsigmask(&settings.attributes_, &noSignals),
                         "signal mask");
    // Group 0 means a new group whose id is the child's own process id.
    SpawnSettings::Check(posix_spawnattr_setpgroup(&settings.attributes_, 0), "process group");
    // Without these flags the mask and group set above are ignored.
    SpawnSettings::Check(posix_spawnattr_setflags(&settings.attributes_,
                                                  POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK),
                         "flags");

    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, program.c_str(), &settings.actions_,
                                      &settings.attributes_, argv.data(), environ);
        error != 0) {
        throw std::system_error(error, std::generic_category(), "Cannot start " + shownPath);
    }
    return wait ? WaitForExit(pid, shownPath) : static_cast<int>(pid);
}

}  // namespace

int StartProcess(const std::string& absolutePath, const std::vector<std::string>& args, bool wait) {
    // The empty test comes first because front() on an empty string is undefined.
    if (absolutePath.empty() || absolutePath.front() != '/') {
        throw std::system_error(
            std::make_error_code(std::errc::invalid_argument),
            "Refusing to start a program without an absolute path: " + absolutePath);
    }
    return Spawn(absolutePath, absolutePath, -1, args, wait);
}

int StartOpenedProgram(int descriptor, const std::string& shownPath,
                       const std::vector<std::string>& args, bool wait) {
    if (descriptor < 0) {
        throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor),
                                "Cannot start " + shownPath);
    }
    // The kernel opens the inode the descriptor holds, whatever the path names by now; a script's
    // interpreter reads the same descriptor.
    return Spawn("/proc/self/fd/3", shownPath, descriptor, args, wait);
}

int StartOpenedScript(int descriptor, const std::string& shownPath, bool wait) {
    if (descriptor < 0) {
        throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor),
                                "Cannot start " + shownPath);
    }
    // The shell receives the descriptor's path as its script argument, so `shownPath` appears only
    // in the error above.
    return Spawn("/bin/sh", "/bin/sh", descriptor, {"/proc/self/fd/3"}, wait);
}

}  // namespace platform::os
