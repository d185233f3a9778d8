#pragma once
// Address and contact block of the current event's producer.

#include "client/core/ClosingForm.h"

class QToolButton;

class TProducerInfoFrm : public TClosingForm {
public:
    TProducerInfoFrm();

    QToolButton* BackBtn = nullptr;

    // Hides the screen and returns to the event hub.
    void BackBtnClick();
};

extern TProducerInfoFrm* ProducerInfoFrm;
