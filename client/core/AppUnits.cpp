/*
 * Defines the global context pointer, which is null until start-up creates the object.
 */
#include "client/core/AppUnits.h"

TAppObj* AppObj = nullptr;
