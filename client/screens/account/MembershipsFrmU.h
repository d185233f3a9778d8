#pragma once
// Memberships of the signed-in account in associations.

#include "client/screens/kit/ToolBarScreen.h"

class TMembershipsFrm : public TMenuScreen {
public:
    TMembershipsFrm();
};

extern TMembershipsFrm* MembershipsFrm;
