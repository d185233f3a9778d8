/*
 * Captions the event banner screen; TMenuScreen supplies its tool bar and Back.
 */
#include "client/screens/BannerFrmU.h"

TBannerFrm* BannerFrm = nullptr;

TBannerFrm::TBannerFrm() : TMenuScreen("Event Banner") {}
