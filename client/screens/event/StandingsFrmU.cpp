#include "client/screens/event/StandingsFrmU.h"

TStandingsFrm* StandingsFrm = nullptr;

TStandingsFrm::TStandingsFrm() : THubScreen("Standings") {
    StandingsBackBtn = BackBtn;
}
