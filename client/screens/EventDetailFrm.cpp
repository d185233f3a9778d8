#include "client/screens/EventDetailFrm.h"

TEventDetailFrm1* EventDetailFrm1 = nullptr;

TEventDetailFrm1::TEventDetailFrm1() : TClosingForm("Event Details") {}
