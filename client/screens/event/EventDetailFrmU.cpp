#include "client/screens/event/EventDetailFrmU.h"

TEventDetailFrm1* EventDetailFrm1 = nullptr;

TEventDetailFrm1::TEventDetailFrm1() : THubScreen("Event Details") {}
