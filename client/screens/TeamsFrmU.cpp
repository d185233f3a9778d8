/*
 * Captions the team list screen; TMenuScreen supplies its tool bar and Back.
 */
#include "client/screens/TeamsFrmU.h"

TTeamsFrm* TeamsFrm = nullptr;

TTeamsFrm::TTeamsFrm() : TMenuScreen("Teams") {}
