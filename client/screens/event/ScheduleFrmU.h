#pragma once
// Schedule of the current event.

#include "client/screens/kit/ToolBarScreen.h"

class TScheduleFrm : public THubScreen {
public:
    TScheduleFrm();
};

extern TScheduleFrm* ScheduleFrm;
