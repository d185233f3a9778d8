#pragma once
// Family-member list of the signed-in account.

#include "client/screens/kit/AccountListScreen.h"

class TChildrenFrm : public TAccountListScreen {
public:
    TChildrenFrm();
};

extern TChildrenFrm* ChildrenFrm;
