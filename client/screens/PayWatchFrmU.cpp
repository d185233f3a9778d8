/*
 * Captions the pay-to-watch screen; TMenuScreen supplies its tool bar and Back.
 */
#include "client/screens/PayWatchFrmU.h"

TPayWatchFrm* PayWatchFrm = nullptr;

TPayWatchFrm::TPayWatchFrm() : TMenuScreen("PayWatch") {}
