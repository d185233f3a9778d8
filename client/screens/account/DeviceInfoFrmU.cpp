#include "client/screens/account/DeviceInfoFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/ScreenNames.h"

TDeviceInfoFrm* DeviceInfoFrm = nullptr;

TDeviceInfoFrm::TDeviceInfoFrm() : TMenuScreen("Device Info") {}

// The next start returns here when this was the last main-level screen shown.
void TDeviceInfoFrm::FormShow() { AppObj->CurrentScreen = screen_names::kDeviceInfoFrm; }
