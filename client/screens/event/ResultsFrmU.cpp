#include "client/screens/event/ResultsFrmU.h"

TResultsFrm* ResultsFrm = nullptr;

TResultsFrm::TResultsFrm() : THubScreen("Event Results") {
    ResultsBackBtn = BackBtn;
}
