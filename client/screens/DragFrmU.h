#pragma once
// The drag: one class round of the current event as the arena runs it.

#include "client/core/ClosingForm.h"

class QToolButton;

class TDragFrm : public TClosingForm {
public:
    TDragFrm();

    QToolButton* BackBtn = nullptr;

    // Hides the screen and returns to the event hub.
    void BackBtnClick();
};

extern TDragFrm* DragFrm;
