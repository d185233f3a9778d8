#include "client/screens/account/AnimalsFrmU.h"

TAnimalsFrm* AnimalsFrm = nullptr;

TAnimalsFrm::TAnimalsFrm() : TMenuScreen("Animals") {}
