#pragma once
// Schedule of the current event.

#include "client/core/ClosingForm.h"

class QToolButton;

class TScheduleFrm : public TClosingForm {
public:
    TScheduleFrm();

    QToolButton* BackBtn = nullptr;

    // Hides the screen and returns to the event hub.
    void BackBtnClick();
};

extern TScheduleFrm* ScheduleFrm;
