#include "client/screens/DeviceInfoFrmU.h"

#include "client/core/AppUnits.h"

TDeviceInfoFrm* DeviceInfoFrm = nullptr;

TDeviceInfoFrm::TDeviceInfoFrm() : TMenuScreen("Device Info") {}

// The next start returns here when this was the last main-level screen shown.
void TDeviceInfoFrm::FormShow() { AppObj->CurrentScreen = "DeviceInfoFrm"; }
