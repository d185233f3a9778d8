/*
 * Defines the shared globals; the three pointers start out null.
 */
#include "updater/Globals.h"

TServerMod* ServerMod = nullptr;
TUpdateMod* UpdateMod = nullptr;
TMainFrm* MainFrm = nullptr;
std::vector<std::string> ProgramArguments;
