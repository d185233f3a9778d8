/*
 * Builds the family-member list screen from its caption, handed to the menu-screen base.
 */
#include "client/screens/ChildrenFrmU.h"

TChildrenFrm* ChildrenFrm = nullptr;

TChildrenFrm::TChildrenFrm() : TMenuScreen("Children") {}
