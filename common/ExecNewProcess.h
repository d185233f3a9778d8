#pragma once
// Starting a downloaded program: the checked file itself (absolute path), an argument vector, no
// shell and no search path.

#include <string>
#include <vector>

// The command line as shown to the user: the program and its arguments separated by single blanks.
std::string CommandLineText(const std::string& program, const std::vector<std::string>& args);

// "Unable to run " followed by the command line.
std::string UnableToRunMessage(const std::string& commandLine);

// Lets the owner run a downloaded file (downloads are written as 0600). False when that fails.
bool MakeOwnerExecutable(const std::string& path);
// The same for the file open at `descriptor`.
bool MakeOwnerExecutable(int descriptor);

// Starts `program` (an absolute path) with `args` in a new process group, with the caller's
// environment and folder and no inherited descriptors; with `wait`, waits until it has ended.
// Returns false when it cannot be started (a relative path counts as that); the caller reports
// UnableToRunMessage(CommandLineText(program, args)).
bool ExecNewProcess(const std::string& program, const std::vector<std::string>& args, bool wait);

// The same for the program open at `descriptor`, the one its signature was checked through: a
// file put in its path after the check is not what runs.
bool ExecOpenedProgram(int descriptor, const std::string& shownPath,
                       const std::vector<std::string>& args, bool wait);

// The shell script open at `descriptor`, handed to /bin/sh, not waited for.
bool ExecOpenedScript(int descriptor, const std::string& shownPath);
