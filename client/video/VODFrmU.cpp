#include "client/video/VODFrmU.h"

#include "client/screens/Navigator.h"

TVODFrm* VODFrm = nullptr;

TVODFrm::TVODFrm() : TToolBarScreen("Archived Broadcasts") {}

void TVODFrm::BackBtnClick() { ReturnFromVideo(*this, true); }
