#pragma once
// Account information: the signed-in account's name, address and phone.

#include "client/screens/kit/ToolBarScreen.h"

class TAccountFrm : public TMenuScreen {
public:
    TAccountFrm();
};

extern TAccountFrm* AccountFrm;
