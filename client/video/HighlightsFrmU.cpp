#include "client/video/HighlightsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"

THighlightsFrm* HighlightsFrm = nullptr;

THighlightsFrm::THighlightsFrm() : TToolBarScreen("Highlights") {}

void THighlightsFrm::FormCreate() { AppObj->ReportElapsedTime("ThighlightsFrm.FormCreate"); }

void THighlightsFrm::FormShow() {
    HighlightsProdID = AppObj->ProducerID;
    HighlightsEventID = AppObj->Event;
    HighlightsAssoc = AppObj->Association;
    HighlightsCustID = AppObj->CustID;
    AppObj->RefreshVideoBookmarks(HighlightsProdID, HighlightsEventID);
}

void THighlightsFrm::wwLayoutGrid1Click() {}

void THighlightsFrm::BackBtnClick() { ReturnFromVideo(*this, false); }
