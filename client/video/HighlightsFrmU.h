#pragma once
// Highlights marked in the current event's archives.

#include "client/core/ClosingForm.h"

class QToolButton;

class THighlightsFrm : public TClosingForm {
public:
    THighlightsFrm();

    QToolButton* BackBtn = nullptr;

    // Back to the event hub when its Highlights entry led here, else to the main screen.
    void BackBtnClick();
};

extern THighlightsFrm* HighlightsFrm;
