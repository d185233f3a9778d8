#pragma once
// Animal list of the signed-in account.

#include "client/core/ClosingForm.h"

class TAnimalsFrm : public TClosingForm {
public:
    TAnimalsFrm();
};

extern TAnimalsFrm* AnimalsFrm;
