#pragma once
// Identity and per-user folders.

#include <optional>
#include <string>
#include <string_view>

namespace platform::os {

// COMPUTERNAME when set, else the host name.
std::string ComputerName();
// The XDG documents folder (XDG_DOCUMENTS_DIR from user-dirs.dirs, else ~/Documents), created
// when missing.
std::string DocumentsFolder();
// A program's per-user state folder ($XDG_STATE_HOME/<name>, else ~/.local/state/<name>),
// created with mode 0700.
std::string StateFolder(const std::string& name);
// The running program's file name without folder and extension ("/opt/app/bin/viewer" gives
// "viewer").
std::string ProgramName();

// $HOME, else the account's home folder from the user database. Throws std::runtime_error
// when neither is known.
std::string HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (not created).
std::string ConfigFolder();
// The value of `key` (e.g. "XDG_DOCUMENTS_DIR") in the text of a user-dirs.dirs file, with a
// leading $HOME replaced by `home`; no value for a missing key or a relative path.
std::optional<std::string> ParseUserDirsEntry(std::string_view fileText, std::string_view key,
                                              const std::string& home);

}  // namespace platform::os
