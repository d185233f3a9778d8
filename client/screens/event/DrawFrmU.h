#pragma once
// Running order (draw) of one class round of the current event.

#include "client/screens/kit/ToolBarScreen.h"

class TDrawFrm : public THubScreen {
public:
    TDrawFrm();
};

extern TDrawFrm* DrawFrm;
