#pragma once
// Standings of one class round of the current event, in the event's modes: a tree of timed
// divisions, a games grid and a judged grid, each shown by its own flag. Auto Refresh repeats
// the refresh every 10 s while the screen is shown.

#include "client/screens/event/ClassRoundChoosers.h"
#include "client/screens/kit/ToolBarScreen.h"
#include "platform/ui/Timer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TDatasetGrid;

inline constexpr int kStandingsRefreshInterval = 10000;  // ms

class TStandingsFrm : public THubScreen {
public:
    TStandingsFrm();
    // This screen's own names for the tool bar's Back button and its handler.
    QToolButton* StandingsBackBtn = nullptr;
    void StandingsBackBtnClick() { BackBtnClick(); }

    QLabel* ENameFld = nullptr;
    QComboBox* StandClassCombo = nullptr;
    QComboBox* StandRoundCombo = nullptr;
    QPushButton* RefreshStandingsBtn = nullptr;
    QCheckBox* AutoRefreshCheckBox = nullptr;
    QTreeWidget* TimedStandingsView = nullptr;
    TDatasetGrid* GamesStandingsGrid = nullptr;
    TDatasetGrid* JudgedStandingsGrid = nullptr;
    platform::ui::Timer RefreshTimer;

    void StandClassComboEnter() { choosers_.ClassComboEnter(); }
    void StandRoundComboEnter() { choosers_.RoundComboEnter(); }
    void RefreshStandingsBtnClick();
    void AutoRefreshCheckBoxChange();
    void RefreshTimerTimer() { RefreshStandingsBtnClick(); }

protected:
    void FormShow() override;
    void FormHide() override;

private:
    void BuildViews();
    ClassRoundChoosers choosers_;
};

extern TStandingsFrm* StandingsFrm;
