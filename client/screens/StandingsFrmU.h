#pragma once
// Standings of one class round of the current event.

#include "client/core/ClosingForm.h"

class QToolButton;

class TStandingsFrm : public TClosingForm {
public:
    TStandingsFrm();

    QToolButton* StandingsBackBtn = nullptr;

    // Hides the screen and returns to the event hub.
    void StandingsBackBtnClick();
};

extern TStandingsFrm* StandingsFrm;
