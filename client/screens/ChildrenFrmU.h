#pragma once
// Family-member list of the signed-in account.

#include "client/core/ClosingForm.h"

class TChildrenFrm : public TClosingForm {
public:
    TChildrenFrm();
};

extern TChildrenFrm* ChildrenFrm;
