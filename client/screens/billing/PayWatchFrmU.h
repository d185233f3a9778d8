#pragma once
// Pay-to-watch: the pass for the whole event of the current event.

#include "client/screens/kit/ToolBarScreen.h"

class TPayWatchFrm : public TMenuScreen {
public:
    TPayWatchFrm();
};

extern TPayWatchFrm* PayWatchFrm;
