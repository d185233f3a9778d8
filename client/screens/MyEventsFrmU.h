#pragma once
// List of the account's own events.

#include "client/core/ClosingForm.h"

class TMyEventsFrm : public TClosingForm {
public:
    TMyEventsFrm();
};

extern TMyEventsFrm* MyEventsFrm;
