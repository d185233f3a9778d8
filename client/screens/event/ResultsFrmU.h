#pragma once
// Results of one class round of the current event: one heading per division, one line per placed
// rider. The tree keeps what it shows until Refresh, also for another event.

#include "client/screens/event/ClassRoundChoosers.h"
#include "client/screens/kit/ToolBarScreen.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;

class TResultsFrm : public THubScreen {
public:
    TResultsFrm();
    // This screen's own names for the tool bar's Back button and its handler.
    QToolButton* ResultsBackBtn = nullptr;
    void ResultsBackBtnClick() { BackBtnClick(); }

    QLabel* EName_Lbl = nullptr;
    QComboBox* ResultsClassCombo = nullptr;
    QComboBox* ResultsRoundCombo = nullptr;
    QPushButton* RefreshResultsBtn = nullptr;
    QTreeWidget* ResultsView = nullptr;

    void ResultsClassComboEnter() { choosers_.ClassComboEnter(); }
    void ResultsRoundComboEnter() { choosers_.RoundComboEnter(); }
    void RefreshResultsBtnClick();
    void ShowResults();

protected:
    void FormShow() override;

private:
    ClassRoundChoosers choosers_;
};

extern TResultsFrm* ResultsFrm;
