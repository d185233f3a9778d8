#pragma once
// Registration for the current event's classes and rounds.

#include "client/screens/kit/ToolBarScreen.h"

class TRegistrationFrm : public THubScreen {
public:
    TRegistrationFrm();
};

extern TRegistrationFrm* RegistrationFrm;
