#pragma once
// The drag: one class round of the current event as the arena runs it.

#include "client/screens/kit/ToolBarScreen.h"

class TDragFrm : public THubScreen {
public:
    TDragFrm();
};

extern TDragFrm* DragFrm;
