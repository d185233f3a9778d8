/*
 * Builds the account screen from its caption alone, with a global pointer that starts null.
 */
#include "client/screens/AccountFrmU.h"

TAccountFrm* AccountFrm = nullptr;

TAccountFrm::TAccountFrm() : TMenuScreen("Account Info") {}
