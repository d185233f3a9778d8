#pragma once
// Archived broadcasts of the current event.

#include "client/core/ClosingForm.h"

class QToolButton;

class TVODFrm : public TClosingForm {
public:
    TVODFrm();

    QToolButton* BackBtn = nullptr;

    // Back to the live screen while it led here, else to the event hub when its Highlights entry
    // did, else to the main screen.
    void BackBtnClick();
};

extern TVODFrm* VODFrm;
