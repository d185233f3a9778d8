#pragma once
// List of the account's own events.

#include "client/screens/kit/ToolBarScreen.h"

class TMyEventsFrm : public TMenuScreen {
public:
    TMyEventsFrm();
};

extern TMyEventsFrm* MyEventsFrm;
