#pragma once
// Animal list of the signed-in account.

#include "client/screens/kit/AccountListScreen.h"

class TAnimalsFrm : public TAccountListScreen {
public:
    TAnimalsFrm();
};

extern TAnimalsFrm* AnimalsFrm;
