#include "client/screens/account/AnimalsFrmU.h"

TAnimalsFrm* AnimalsFrm = nullptr;

TAnimalsFrm::TAnimalsFrm() : TAccountListScreen("Animals") {}
