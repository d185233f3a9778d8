#pragma once
// Registration for the current event's classes and rounds.

#include "client/core/ClosingForm.h"

class QToolButton;

class TRegistrationFrm : public TClosingForm {
public:
    TRegistrationFrm();

    QToolButton* BackBtn = nullptr;

    // Hides the screen and returns to the event hub.
    void BackBtnClick();
};

extern TRegistrationFrm* RegistrationFrm;
