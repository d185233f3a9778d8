#pragma once
// Pay-to-watch: the pass for the whole event of the current event.

#include "client/core/ClosingForm.h"

class TPayWatchFrm : public TClosingForm {
public:
    TPayWatchFrm();
};

extern TPayWatchFrm* PayWatchFrm;
