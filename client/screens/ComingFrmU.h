#pragma once
// Who is coming: everybody entered in the current event's race classes.

#include "client/core/ClosingForm.h"

class QToolButton;

class TComingFrm : public TClosingForm {
public:
    TComingFrm();

    QToolButton* RegBackBtn = nullptr;

    // Hides the screen and returns to the event hub.
    void RegBackBtnClick();
};

extern TComingFrm* ComingFrm;
