#include "client/video/LiveFrmU.h"

#include "client/screens/Navigator.h"

TLiveFrm* LiveFrm = nullptr;

TLiveFrm::TLiveFrm() : TToolBarScreen("Event Broadcasts") {}

void TLiveFrm::BackBtnClick() { ReturnFromVideo(*this, false); }
