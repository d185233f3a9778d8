#pragma once
// The current team's roster: an editable grid of its players and a navigator that inserts,
// deletes, edits, posts and cancels; every post and delete goes to the database at once.

#include "client/screens/kit/ToolBarScreen.h"

namespace platform::ui {
class TBindNavigator;
class TDbGrid;
}  // namespace platform::ui

class TRostersFrm : public TToolBarScreen {
public:
    TRostersFrm();

    platform::ui::TBindNavigator* BindNavigator1 = nullptr;
    platform::ui::TDbGrid* wRostersGrid = nullptr;

    void RostersBackBtnClick();
    void BackBtnClick() override { RostersBackBtnClick(); }

protected:
    void FormShow() override;
};

extern TRostersFrm* RostersFrm;
