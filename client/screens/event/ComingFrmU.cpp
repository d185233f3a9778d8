#include "client/screens/event/ComingFrmU.h"

TComingFrm* ComingFrm = nullptr;

TComingFrm::TComingFrm() : THubScreen("Who's Coming") {
    RegBackBtn = BackBtn;
}
