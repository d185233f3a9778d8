// KXUpdate9: brings an application's program files (and a desktop application's local database)
// up to the versions the service database lists. Started by the client with its identity and
// installed version; never restarts it.

#include "updater/Globals.h"
#include "updater/MainFrmU.h"
#include "updater/ServerModU.h"
#include "updater/UpdateModU.h"

#include "common/InstallSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SignalTermination.h"

int main(int argc, char** argv) {
    ProgramArguments.assign(argv, argv + argc);
    platform::ui::Application app(argc, argv);
    platform::ui::Application::SetTitle(kAppTitle);
    // The updater runs on after the client has ended: its boxes are not to be left behind the
    // window the user went on with.
    platform::ui::Dialogs::KeepBoxesInFront(true);
    TServerMod serverMod(InstallSettings::Load());
    ServerMod = &serverMod;
    TUpdateMod updateMod;
    UpdateMod = &updateMod;
    TMainFrm mainFrm;
    MainFrm = &mainFrm;
    platform::ui::Application::SetMainForm(&mainFrm);
    // A SIGTERM ends the run also while a box waits for an answer.
    platform::ui::TerminateOnSignals();
    mainFrm.Show();
    const int result = app.Run();
    MainFrm = nullptr;
    UpdateMod = nullptr;
    ServerMod = nullptr;
    return result;
}
