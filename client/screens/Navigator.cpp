#include "client/screens/Navigator.h"

#include "client/core/AppUnits.h"
#include "client/core/ScreenTable.h"
#include "client/screens/NavigationRules.h"
#include "platform/ui/Form.h"

using namespace screen_names;

void HandOff(platform::ui::Form& from, const std::string& target) {
    platform::ui::Form& to = ScreenNamed(target);
    from.Hide();
    to.Show();
}

void ShowScreen(const std::string& name) { ScreenNamed(name).Show(); }

void ShowEventHub() { ShowScreen(kEventFrm); }

void ShowMainScreen() { ShowScreen(kMainFrm); }

void ReturnFromVideo(platform::ui::Form& from, bool followsLive) {
    from.Hide();
    switch (VideoBackTargetFor(followsLive, AppObj->Live, AppObj->Path)) {
        case BackTarget::LiveScreen: ShowScreen(kLiveFrm); break;
        case BackTarget::EventHub: ShowEventHub(); break;
        case BackTarget::MainScreen: ShowMainScreen(); break;
        case BackTarget::ArchiveScreen: ShowScreen(kVODFrm); break;
    }
}
