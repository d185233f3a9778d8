#include "client/screens/account/ChildrenFrmU.h"

TChildrenFrm* ChildrenFrm = nullptr;

TChildrenFrm::TChildrenFrm() : TAccountListScreen("Children") {}
