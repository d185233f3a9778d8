#pragma once
// Team list of the signed-in account.

#include "client/screens/MenuScreen.h"

class TTeamsFrm : public TMenuScreen {
public:
    TTeamsFrm();
};

extern TTeamsFrm* TeamsFrm;
