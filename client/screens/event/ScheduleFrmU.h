#pragma once
// The current event's schedule: one word-wrapped line of text per schedule entry, in order.

#include "client/screens/kit/ToolBarScreen.h"

class QToolButton;
class TDatasetGrid;

class TScheduleFrm : public THubScreen {
public:
    TScheduleFrm();

    TDatasetGrid* ScheduleGrid = nullptr;
    QToolButton* EventBtn = nullptr;  // bottom tool bar: the same as Back
    void EventBtnClick() { BackBtnClick(); }

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitRows();
};

extern TScheduleFrm* ScheduleFrm;
