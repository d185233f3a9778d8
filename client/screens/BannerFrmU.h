#pragma once
// Event banner: the picture of the main list's current event.

#include "client/screens/MenuScreen.h"

class TBannerFrm : public TMenuScreen {
public:
    TBannerFrm();
};

extern TBannerFrm* BannerFrm;
