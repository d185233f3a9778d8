#pragma once
// Device information: screen metrics and the program version.

#include "client/screens/kit/ToolBarScreen.h"

class TDeviceInfoFrm : public TMenuScreen {
public:
    TDeviceInfoFrm();

protected:
    void FormShow() override;
};

extern TDeviceInfoFrm* DeviceInfoFrm;
