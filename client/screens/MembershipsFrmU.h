#pragma once
// Memberships of the signed-in account in associations.

#include "client/core/ClosingForm.h"

class TMembershipsFrm : public TClosingForm {
public:
    TMembershipsFrm();
};

extern TMembershipsFrm* MembershipsFrm;
