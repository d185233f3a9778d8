#include "client/screens/billing/PayWatchFrmU.h"

TPayWatchFrm* PayWatchFrm = nullptr;

TPayWatchFrm::TPayWatchFrm() : TMenuScreen("PayWatch") {}
