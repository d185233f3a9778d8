#pragma once
// Device information: screen metrics and the program version. Every showing adds its lines below
// the earlier ones.

#include "client/screens/kit/ToolBarScreen.h"

class QLabel;
class QPlainTextEdit;

class TDeviceInfoFrm : public TMenuScreen {
public:
    TDeviceInfoFrm();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TDeviceInfoFrm* DeviceInfoFrm;
