#pragma once
// Standings of one class round of the current event.

#include "client/screens/kit/ToolBarScreen.h"

class QToolButton;

class TStandingsFrm : public THubScreen {
public:
    TStandingsFrm();
    // This screen's own names for the tool bar's Back button and its handler.
    QToolButton* StandingsBackBtn = nullptr;
    void StandingsBackBtnClick() { BackBtnClick(); }
};

extern TStandingsFrm* StandingsFrm;
