#include "client/screens/PayWatchFrmU.h"

TPayWatchFrm* PayWatchFrm = nullptr;

TPayWatchFrm::TPayWatchFrm() : TClosingForm("PayWatch") {}
