#include "client/screens/account/AccountFrmU.h"

TAccountFrm* AccountFrm = nullptr;

TAccountFrm::TAccountFrm() : TMenuScreen("Account Info") {}
