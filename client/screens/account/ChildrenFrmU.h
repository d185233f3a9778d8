#pragma once
// Family-member list of the signed-in account.

#include "client/screens/kit/ToolBarScreen.h"

class TChildrenFrm : public TMenuScreen {
public:
    TChildrenFrm();
};

extern TChildrenFrm* ChildrenFrm;
