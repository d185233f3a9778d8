#pragma once
// Live broadcasts of the current event.

#include "client/core/ClosingForm.h"

class QToolButton;

class TLiveFrm : public TClosingForm {
public:
    TLiveFrm();

    QToolButton* BackBtn = nullptr;

    // Back to the event hub when its Highlights entry led here, else to the main screen.
    void BackBtnClick();
};

extern TLiveFrm* LiveFrm;
