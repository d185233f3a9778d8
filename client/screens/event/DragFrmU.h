/*
 * Declares the drag screen, whose public handlers pass the focus events to a shared chooser object
 * and whose Refresh handler rebuilds the list.
 */
#pragma once
// The drag: one class round of the current event as the arena runs it.

#include "client/screens/event/ClassRoundChoosers.h"
#include "client/screens/kit/ToolBarScreen.h"

#include <string>

class QComboBox;
class QListWidget;
class QPushButton;

class TDragFrm : public THubScreen {
public:
    TDragFrm();

    QComboBox* DragClassCombo = nullptr;
    QComboBox* DragRoundCombo = nullptr;
    QPushButton* RefreshDragBtn = nullptr;
    QListWidget* DragList = nullptr;

    void DragClassComboEnter() { choosers_.ClassComboEnter(); }
    void DragRoundComboEnter() { choosers_.RoundComboEnter(); }
    void RefreshDragBtnClick();
    void ShowDrag();
    static std::string GetDragLabel(int j);

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // Points at the two lists above without owning them; holds null pointers until the constructor
    // has built the strip.
    ClassRoundChoosers choosers_;
};

extern TDragFrm* DragFrm;
