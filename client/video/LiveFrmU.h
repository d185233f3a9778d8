#pragma once
// Live broadcasts of the current event.

#include "client/screens/kit/ToolBarScreen.h"

class TLiveFrm : public TToolBarScreen {
public:
    TLiveFrm();

    // Back to the event hub when its Highlights entry led here, else to the main screen.
    void BackBtnClick() override;
};

extern TLiveFrm* LiveFrm;
