#include "client/screens/MyEventsFrmU.h"

TMyEventsFrm* MyEventsFrm = nullptr;

TMyEventsFrm::TMyEventsFrm() : TClosingForm("My Events") {}
