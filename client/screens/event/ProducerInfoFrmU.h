#pragma once
// Address and contact block of the current event's producer.

#include "client/screens/kit/ToolBarScreen.h"

class TProducerInfoFrm : public THubScreen {
public:
    TProducerInfoFrm();
};

extern TProducerInfoFrm* ProducerInfoFrm;
