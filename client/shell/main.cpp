// Tavrolan: the desktop client of the sports-event video service.

#include "client/shell/StartUp.h"
#include "common/InstallSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/SignalTermination.h"

int main(int argc, char** argv) {
    platform::ui::Application app(argc, argv);
    app.setApplicationName("Tavrolan");
    // Before the first connection: a log-out may come while its error box waits for an answer.
    platform::ui::TerminateOnSignals();
    if (!CreateStartupForms(InstallSettings::Load())) return 1;
    ShowMainWindow();
    const int code = app.Run();
    FinishProgram();
    return code;
}
