#pragma once
// Results of one class round of the current event.

#include "client/screens/kit/ToolBarScreen.h"

class QToolButton;

class TResultsFrm : public THubScreen {
public:
    TResultsFrm();
    // This screen's own names for the tool bar's Back button and its handler.
    QToolButton* ResultsBackBtn = nullptr;
    void ResultsBackBtnClick() { BackBtnClick(); }
};

extern TResultsFrm* ResultsFrm;
