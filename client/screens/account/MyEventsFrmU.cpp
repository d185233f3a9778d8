#include "client/screens/account/MyEventsFrmU.h"

TMyEventsFrm* MyEventsFrm = nullptr;

TMyEventsFrm::TMyEventsFrm() : TMenuScreen("My Events") {}
