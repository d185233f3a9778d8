#include "client/shell/StartUp.h"

#include "client/core/DoruModU.h"
#include "client/screens/ChangedElsewhereHandling.h"
#include "client/screens/event/EventDetailFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "client/shell/ScreenRegistry.h"
#include "client/shell/SplashScreenFrmU.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/FormRegistry.h"

#include <exception>

bool CreateStartupForms(const InstallSettings& settings) {
    RegisterScreens();
    InstallChangedElsewhereHandling();
    platform::ui::CreateForm(SplashScreenForm);
    // The data module opens the connection, which may take its whole time-out: the user has the
    // splash to look at meanwhile. Its show handler hands over later, in ShowMainWindow.
    SplashScreenForm->ShowBeforeHandlers();
    try {
        DoruMod = new TDoruMod(settings);
    } catch (const std::exception& e) {
        platform::ui::Dialogs::ShowMessage(e.what());
        FinishProgram();
        return false;
    }
    platform::ui::FormRegistry::AdoptGlobal(DoruMod);
    platform::ui::FormRegistry::RunCreate(*DoruMod);
    platform::ui::CreateForm(LogonFrm);
    platform::ui::CreateForm(MainFrm);
    platform::ui::CreateForm(EventDetailFrm1);
    return true;
}

void ShowMainWindow() {
    SplashScreenForm->Show();
}

void FinishProgram() {
    // Newest first: the screens, then the data module (which stores the session record and frees
    // the context object), then the splash form. Each form's global is cleared as it goes.
    platform::ui::FormRegistry::DestroyAll();
}
