#pragma once
// Team list of the signed-in account: one panel per team (name, class, coach), by name; the
// navigator's Insert starts a new team in the editor.

#include "client/screens/kit/ToolBarScreen.h"

class QPushButton;

namespace platform::ui {
class TBindNavigator;
class TLayoutGrid;
}  // namespace platform::ui

class TTeamsFrm : public TMenuScreen {
public:
    TTeamsFrm();

    platform::ui::TBindNavigator* BindNavigator1 = nullptr;
    platform::ui::TLayoutGrid* TeamsGrid = nullptr;
    QPushButton* NewBtn = nullptr;  // "New": stored hidden

    // A team's panel: it becomes the current team and opens in the editor.
    void TeamBtnClick();
    // After the navigator's Insert appended a new row: the editor on it, without Delete.
    void BindNavigator1Click();
    void TeamsBackBtnClick() { BackBtnClick(); }

protected:
    void FormShow() override;
};

extern TTeamsFrm* TeamsFrm;
