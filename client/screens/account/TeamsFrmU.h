#pragma once
// Team list of the signed-in account.

#include "client/screens/kit/ToolBarScreen.h"

class TTeamsFrm : public TMenuScreen {
public:
    TTeamsFrm();
};

extern TTeamsFrm* TeamsFrm;
