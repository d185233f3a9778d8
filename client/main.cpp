// Tavrolan: the desktop client of the sports-event video service.

#include "client/core/StartUp.h"
#include "platform/os/InstallSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/SignalTermination.h"

int main(int argc, char** argv) {
    platform::ui::Application app(argc, argv);
    app.setApplicationName("Tavrolan");
    // On failure the forms have already been torn down, so FinishProgram is not called again.
    if (!CreateStartupForms(platform::os::InstallSettings::Load())) return 1;
    platform::ui::TerminateOnSignals();
    ShowMainWindow();
    const int code = app.Run();
    // Runs after the event loop ends, while app still exists.
    FinishProgram();
    return code;
}
