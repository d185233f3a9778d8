#pragma once
// Archived broadcasts of the current event.

#include "client/screens/kit/ToolBarScreen.h"

class TVODFrm : public TToolBarScreen {
public:
    TVODFrm();

    // Back to the live screen while it led here, else to the event hub when its Highlights entry
    // did, else to the main screen.
    void BackBtnClick() override;
};

extern TVODFrm* VODFrm;
