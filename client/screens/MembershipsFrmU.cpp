#include "client/screens/MembershipsFrmU.h"

TMembershipsFrm* MembershipsFrm = nullptr;

TMembershipsFrm::TMembershipsFrm() : TClosingForm("Memberships") {}
