/*
 * Builds the forms and the data module in a fixed order, shows the splash form as the first
 * window, and tears everything down again. The form globals are shared state that teardown must
 * clear.
 */
#include "client/core/StartUp.h"

#include "client/core/DoruModU.h"
#include "client/core/EulaFrmU.h"
#include "client/core/LogonFrmU.h"
#include "client/core/MainFrmU.h"
#include "client/core/SavedState.h"
#include "client/core/SplashScreenFrmU.h"
#include "client/screens/DeviceInfoFrmU.h"
#include "client/screens/EventDetailFrm.h"
#include "client/screens/InvoiceScreenForms.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/FormRegistry.h"

#include <exception>


bool CreateStartupForms(const platform::os::InstallSettings& settings) {
    RegisterInvoiceScreenForms();
    platform::ui::CreateForm(SplashScreenForm);
    try {
        DoruMod = new TDoruMod(settings);
    } catch (const std::exception& e) {
        platform::ui::Dialogs::ShowMessage(e.what());
        // Clears away the splash form already created, so the caller needs no cleanup after false.
        FinishProgram();
        return false;
    }
    // Created with new rather than CreateForm, so the registry is told of it here, between the
    // splash form and the later screens.
    platform::ui::FormRegistry::Adopt(DoruMod);
    platform::ui::FormRegistry::RunCreate(*DoruMod);
    platform::ui::CreateForm(LogonFrm);
    platform::ui::CreateForm(MainFrm);
    platform::ui::CreateForm(EventDetailFrm1);
    return true;
}

void ShowMainWindow() { SplashScreenForm->Show(); }

void FinishProgram() {
    // Newest first: the screens, then the data module (which stores the session record and frees
    // the context object), then the splash form.
    platform::ui::FormRegistry::DestroyAll();
    // The objects are gone by now; null lets later tests of these globals, such as
    // ServiceConnected's, answer correctly.
    DeviceInfoFrm = nullptr;
    EulaFrm = nullptr;
    EventDetailFrm1 = nullptr;
    MainFrm = nullptr;
    LogonFrm = nullptr;
    DoruMod = nullptr;
    SplashScreenForm = nullptr;
}
