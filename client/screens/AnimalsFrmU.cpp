/*
 * Builds the animal list screen from its caption, handed to the menu-screen base.
 */
#include "client/screens/AnimalsFrmU.h"

TAnimalsFrm* AnimalsFrm = nullptr;

TAnimalsFrm::TAnimalsFrm() : TMenuScreen("Animals") {}
