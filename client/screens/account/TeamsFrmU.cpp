#include "client/screens/account/TeamsFrmU.h"

TTeamsFrm* TeamsFrm = nullptr;

TTeamsFrm::TTeamsFrm() : TMenuScreen("Teams") {}
