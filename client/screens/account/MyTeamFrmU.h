#pragma once
// Team editor: the current row of the account's teams (a new one after the list's Insert), its
// sport from the sports list, Save, the roster and the deletion.

#include "client/screens/kit/ToolBarScreen.h"

class QLabel;
class QPushButton;

namespace platform::ui {
class TBoundComboBox;
class TBoundEdit;
}  // namespace platform::ui

class TMyTeamFrm : public TToolBarScreen {
public:
    TMyTeamFrm();

    platform::ui::TBoundEdit* TNameFld = nullptr;
    platform::ui::TBoundEdit* NickNameFld = nullptr;
    platform::ui::TBoundComboBox* SportCombo = nullptr;
    platform::ui::TBoundEdit* ManagerFld = nullptr;
    platform::ui::TBoundEdit* CoachFld = nullptr;
    platform::ui::TBoundEdit* EmailFld = nullptr;
    platform::ui::TBoundEdit* TeamMomFld = nullptr;
    platform::ui::TBoundEdit* MEmailFld = nullptr;
    platform::ui::TBoundEdit* CityFld = nullptr;
    platform::ui::TBoundEdit* StateFld = nullptr;
    // Stored hidden.
    platform::ui::TBoundComboBox* ClassCombo = nullptr;
    QLabel* ClassLabel = nullptr;
    QLabel* RankLabel = nullptr;

    QPushButton* SaveBtn = nullptr;
    QPushButton* RosterBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;

    void SportComboEnter();
    void ClassComboEnter();
    // Posts the team (with the account's CUSTID) when it was edited or inserted, then the list.
    void SaveBtnClick();
    void RosterBtnClick();
    void DeleteBtnClick();
    // Back to the list; nothing is posted.
    void BackBtnClick() override;
    void Reload() override { BackBtnClick(); }

protected:
    void FormShow() override;
};

extern TMyTeamFrm* MyTeamFrm;
