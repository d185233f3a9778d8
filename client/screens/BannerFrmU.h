#pragma once
// Event banner: the picture of the main list's current event.

#include "client/core/ClosingForm.h"

class TBannerFrm : public TClosingForm {
public:
    TBannerFrm();
};

extern TBannerFrm* BannerFrm;
