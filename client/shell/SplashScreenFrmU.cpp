/*
 * Hides the main window as soon as its show handler runs and shows the data module instead, so
 * DoruMod and AppObj must exist before Show is called on it.
 */
#include "client/shell/SplashScreenFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "platform/ui/Application.h"

TSplashScreenForm* SplashScreenForm = nullptr;

TSplashScreenForm::TSplashScreenForm() {
    SetCaption("Splash Screen");
    SetDesignedSize(640, 480);
}

void TSplashScreenForm::FormShow() {
    AppObj->ReportElapsedTime("SplashScreenForm.FormShow Begin");
    Hide();
    DoruMod->Show();
    AppObj->ReportElapsedTime("SplashScreenForm.FormShow End");
}

// The main window closes: the user-interface loop ends.
void TSplashScreenForm::FormClose() {
    platform::ui::Application::Terminate();
}
