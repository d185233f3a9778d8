#pragma once
// Memberships of the signed-in account in associations.

#include "client/screens/MenuScreen.h"

class TMembershipsFrm : public TMenuScreen {
public:
    TMembershipsFrm();
};

extern TMembershipsFrm* MembershipsFrm;
