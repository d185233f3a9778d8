#pragma once
// Event details of the current event.

#include "client/core/ClosingForm.h"

class TEventDetailFrm1 : public TClosingForm {
public:
    TEventDetailFrm1();
};

extern TEventDetailFrm1* EventDetailFrm1;
