#include "client/screens/event/DragFrmU.h"

TDragFrm* DragFrm = nullptr;

TDragFrm::TDragFrm() : THubScreen("The Drag") {}
