#include "client/screens/event/BannerFrmU.h"

TBannerFrm* BannerFrm = nullptr;

TBannerFrm::TBannerFrm() : TMenuScreen("Event Banner") {}
