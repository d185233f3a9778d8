#pragma once
// Starting other programs: an absolute path and an argument vector, never a shell or a search path.

#include <string>
#include <vector>

namespace platform::os {

// Starts `absolutePath` with `args` as its arguments (argv[0] is the path itself) in a new
// process group, with the caller's environment and working folder and no open descriptors but
// standard input, output and error. Returns the process id; with `wait`, waits for the end and
// returns the exit status (128 + the signal number when a signal ended it).
// Throws std::system_error when the path is not absolute or the program cannot be started.
int StartProcess(const std::string& absolutePath, const std::vector<std::string>& args, bool wait);

// The same for the program file open at `descriptor` (read-only is enough): the file that was
// checked through that descriptor is the file that runs, even when its path was replaced since.
// argv[0] is `shownPath`; the program finds the file as its descriptor 3.
int StartOpenedProgram(int descriptor, const std::string& shownPath,
                       const std::vector<std::string>& args, bool wait);

// The shell script open at `descriptor`, read by /bin/sh (no execute permission needed): as with
// StartOpenedProgram, what runs is the file that was checked through the descriptor.
int StartOpenedScript(int descriptor, const std::string& shownPath, bool wait);

}  // namespace platform::os
