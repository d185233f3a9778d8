#pragma once
// Who is coming: everybody entered in the current event's race classes.

#include "client/screens/kit/ToolBarScreen.h"

class QToolButton;

class TComingFrm : public THubScreen {
public:
    TComingFrm();
    // This screen's own names for the tool bar's Back button and its handler.
    QToolButton* RegBackBtn = nullptr;
    void RegBackBtnClick() { BackBtnClick(); }
};

extern TComingFrm* ComingFrm;
