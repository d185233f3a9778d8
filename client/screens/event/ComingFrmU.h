#pragma once
// Who is coming: everybody entered in the current event's race classes, with their home cities.

#include "client/screens/kit/ToolBarScreen.h"

class QListWidget;
class QToolButton;

class TComingFrm : public THubScreen {
public:
    TComingFrm();
    // This screen's own names for the tool bar's Back button and its handler.
    QToolButton* RegBackBtn = nullptr;
    void RegBackBtnClick() { BackBtnClick(); }

    QListWidget* WhosComingList = nullptr;
    void ShowWhosComing();

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TComingFrm* ComingFrm;
