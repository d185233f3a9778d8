#include "client/video/HighlightsFrmU.h"

#include "client/screens/Navigator.h"

THighlightsFrm* HighlightsFrm = nullptr;

THighlightsFrm::THighlightsFrm() : TToolBarScreen("Highlights") {}

void THighlightsFrm::BackBtnClick() { ReturnFromVideo(*this, false); }
