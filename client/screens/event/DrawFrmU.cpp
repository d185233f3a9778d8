#include "client/screens/event/DrawFrmU.h"

TDrawFrm* DrawFrm = nullptr;

TDrawFrm::TDrawFrm() : THubScreen("Draw Form") {}
