#include "client/screens/AccountFrmU.h"

TAccountFrm* AccountFrm = nullptr;

TAccountFrm::TAccountFrm() : TClosingForm("Account Info") {}
