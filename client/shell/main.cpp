// Tavrolan: the desktop client of the sports-event video service.

#include "client/shell/StartUp.h"
#include "common/InstallSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/SignalTermination.h"

int main(int argc, char** argv) {
    platform::ui::Application app(argc, argv);
    app.setApplicationName("Tavrolan");
    if (!CreateStartupForms(InstallSettings::Load())) return 1;
    platform::ui::TerminateOnSignals();
    ShowMainWindow();
    const int code = app.Run();
    FinishProgram();
    return code;
}
