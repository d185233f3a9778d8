#include "client/screens/event/RegistrationFrmU.h"

TRegistrationFrm* RegistrationFrm = nullptr;

TRegistrationFrm::TRegistrationFrm() : THubScreen("Registration") {}
