#pragma once
// Highlights marked in the current event's archives.

#include "client/screens/kit/ToolBarScreen.h"

class THighlightsFrm : public TToolBarScreen {
public:
    THighlightsFrm();

    // Back to the event hub when its Highlights entry led here, else to the main screen.
    void BackBtnClick() override;
};

extern THighlightsFrm* HighlightsFrm;
