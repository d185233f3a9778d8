// Main of the test areas whose code is forms: the application object exists before any test
// runs, and every message box goes to a recorder.

#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Also when gtest lists the tests at build time, outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Screens that play video open the sound device; tests have none to offer.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    ::testing::InitGoogleTest(&argc, argv);
    // Made before the application so that it still answers while the application destroys forms.
    auto dialogs = platform::ui::Dialogs::InstallRecorder();
    platform::ui::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
