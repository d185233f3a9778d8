#pragma once
// Account information: the signed-in account's name, address and phone.

#include "client/core/ClosingForm.h"

class TAccountFrm : public TClosingForm {
public:
    TAccountFrm();
};

extern TAccountFrm* AccountFrm;
