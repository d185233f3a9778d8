/*
 * Picks where Back leads by precedence: the live flag first, then the path, else the main screen.
 */
#include "client/screens/NavigationRules.h"

#include "client/core/ScreenNames.h"

BackTarget HubBackTargetFor(bool live, const std::string& path) {
    if (live) return BackTarget::LiveScreen;
    if (path == screen_names::kVODFrm) return BackTarget::ArchiveScreen;
    return BackTarget::MainScreen;
}

BackTarget VideoBackTargetFor(bool followsLive, bool live, const std::string& path) {
    // With followsLive false, live true and path kEventFrm, this is passed over and the hub is
    // chosen.
    if (followsLive && live) return BackTarget::LiveScreen;
    if (path == screen_names::kEventFrm) return BackTarget::EventHub;
    return BackTarget::MainScreen;
}
