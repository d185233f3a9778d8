/*
 * Captions the memberships screen; TMenuScreen supplies its tool bar and Back.
 */
#include "client/screens/MembershipsFrmU.h"

TMembershipsFrm* MembershipsFrm = nullptr;

TMembershipsFrm::TMembershipsFrm() : TMenuScreen("Memberships") {}
