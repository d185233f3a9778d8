#include "client/screens/event/ScheduleFrmU.h"

TScheduleFrm* ScheduleFrm = nullptr;

TScheduleFrm::TScheduleFrm() : THubScreen("Schedule") {}
