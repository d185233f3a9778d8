#pragma once
// Running order (draw) of one class round of the current event.

#include "client/core/ClosingForm.h"

class QToolButton;

class TDrawFrm : public TClosingForm {
public:
    TDrawFrm();

    QToolButton* BackBtn = nullptr;

    // Hides the screen and returns to the event hub.
    void BackBtnClick();
};

extern TDrawFrm* DrawFrm;
