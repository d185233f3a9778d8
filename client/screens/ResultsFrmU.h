#pragma once
// Results of one class round of the current event.

#include "client/core/ClosingForm.h"

class QToolButton;

class TResultsFrm : public TClosingForm {
public:
    TResultsFrm();

    QToolButton* ResultsBackBtn = nullptr;

    // Hides the screen and returns to the event hub.
    void ResultsBackBtnClick();
};

extern TResultsFrm* ResultsFrm;
