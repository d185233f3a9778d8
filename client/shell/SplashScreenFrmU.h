#pragma once
// The application's main window: no controls; it hands over to the data module at once.
// Closing it ends the program.

#include "platform/ui/Form.h"

class TSplashScreenForm : public platform::ui::Form {
public:
    TSplashScreenForm();

protected:
    void FormShow() override;
    void FormClose() override;
};

extern TSplashScreenForm* SplashScreenForm;
