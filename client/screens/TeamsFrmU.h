#pragma once
// Team list of the signed-in account.

#include "client/core/ClosingForm.h"

class TTeamsFrm : public TClosingForm {
public:
    TTeamsFrm();
};

extern TTeamsFrm* TeamsFrm;
