#include "client/screens/TeamsFrmU.h"

TTeamsFrm* TeamsFrm = nullptr;

TTeamsFrm::TTeamsFrm() : TClosingForm("Teams") {}
