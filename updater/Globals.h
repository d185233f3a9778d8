#pragma once
// What the updater's parts share: the three program parts, the fixed texts and the command line.

#include <string>
#include <vector>

class TServerMod;
class TUpdateMod;
class TMainFrm;

extern TServerMod* ServerMod;
extern TUpdateMod* UpdateMod;
extern TMainFrm* MainFrm;

inline constexpr const char* kAppTitle = "Tavrolan Updates";
inline constexpr const char* kBoxCaption = "Tavrolan";
inline constexpr const char* kClientApp = "TVRapp";  // the client: files only, no local database
// The caption's start once the run has stopped on a failure; the reason follows.
inline constexpr const char* kUpdateFailed = "Update failed: ";

// The arguments as started (argv[0] first), copied before Qt takes out the ones it knows.
extern std::vector<std::string> ProgramArguments;
