/*
 * Builds the account's event list screen from its caption, handed to the menu-screen base.
 */
#include "client/screens/MyEventsFrmU.h"

TMyEventsFrm* MyEventsFrm = nullptr;

TMyEventsFrm::TMyEventsFrm() : TMenuScreen("My Events") {}
