#pragma once
// Device information: screen metrics and the program version.

#include "client/core/ClosingForm.h"

class TDeviceInfoFrm : public TClosingForm {
public:
    TDeviceInfoFrm();

protected:
    void FormShow() override;
};

extern TDeviceInfoFrm* DeviceInfoFrm;
