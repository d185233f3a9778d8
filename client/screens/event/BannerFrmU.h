#pragma once
// Event banner: the picture of the main list's current event.

#include "client/screens/kit/ToolBarScreen.h"

class TBannerFrm : public TMenuScreen {
public:
    TBannerFrm();
};

extern TBannerFrm* BannerFrm;
