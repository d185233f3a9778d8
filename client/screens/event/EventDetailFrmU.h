#pragma once
// Event details of the current event.

#include "client/screens/kit/ToolBarScreen.h"

class TEventDetailFrm1 : public THubScreen {
public:
    TEventDetailFrm1();
};

extern TEventDetailFrm1* EventDetailFrm1;
