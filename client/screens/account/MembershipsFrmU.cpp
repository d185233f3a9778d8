#include "client/screens/account/MembershipsFrmU.h"

TMembershipsFrm* MembershipsFrm = nullptr;

TMembershipsFrm::TMembershipsFrm() : TMenuScreen("Memberships") {}
