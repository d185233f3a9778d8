/*
 * Declares the draw screen, whose list handlers forward to a shared chooser object and whose
 * Refresh handler leads to ShowDraw.
 */
#pragma once
// Running order (draw) of one class round of the current event.

#include "client/screens/event/ClassRoundChoosers.h"
#include "client/screens/kit/ToolBarScreen.h"

class QComboBox;
class QListWidget;
class QPushButton;

class TDrawFrm : public THubScreen {
public:
    TDrawFrm();

    QComboBox* DrawClassCombo = nullptr;
    QComboBox* DrawRoundCombo = nullptr;
    QPushButton* RefreshDrawBtn = nullptr;
    QListWidget* DrawList = nullptr;

    void DrawClassComboEnter() { choosers_.ClassComboEnter(); }
    void DrawRoundComboEnter() { choosers_.RoundComboEnter(); }
    void RefreshDrawBtnClick();
    void ShowDraw();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // Borrows the two lists above; the constructor gives it the real ones once they exist.
    ClassRoundChoosers choosers_;
};

extern TDrawFrm* DrawFrm;
