// The version the client reports to the updater, alone in its unit: the release client links the
// same libraries with this unit built for another version (client/CMakeLists.txt).
#include "client/core/AppUnits.h"

#ifndef TAVROLAN_CLIENT_VERSION
#error "TAVROLAN_CLIENT_VERSION names the version (client/CMakeLists.txt)"
#endif

void TAppObj::SetAppVersion() {
    AppVersion = TAVROLAN_CLIENT_VERSION;
}
