#include "client/screens/BannerFrmU.h"

TBannerFrm* BannerFrm = nullptr;

TBannerFrm::TBannerFrm() : TClosingForm("Event Banner") {}
