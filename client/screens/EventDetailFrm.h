#pragma once
// Event details of the current event.

#include "client/core/ClosingForm.h"

class QToolButton;

class TEventDetailFrm1 : public TClosingForm {
public:
    TEventDetailFrm1();

    QToolButton* BackBtn = nullptr;

    // Hides the screen and returns to the event hub.
    void BackBtnClick();
};

extern TEventDetailFrm1* EventDetailFrm1;
