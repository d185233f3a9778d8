#pragma once
// Animal list of the signed-in account.

#include "client/screens/kit/ToolBarScreen.h"

class TAnimalsFrm : public TMenuScreen {
public:
    TAnimalsFrm();
};

extern TAnimalsFrm* AnimalsFrm;
