#pragma once
// Pay-to-watch: the pass for the whole event of the current event.

#include "client/screens/MenuScreen.h"

class TPayWatchFrm : public TMenuScreen {
public:
    TPayWatchFrm();
};

extern TPayWatchFrm* PayWatchFrm;
