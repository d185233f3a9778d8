#pragma once
// Confirmation before the current team is deleted; Back changes nothing.

#include "client/screens/kit/ToolBarScreen.h"

class QLabel;
class QPushButton;

class TDelMyTeamFrm : public TToolBarScreen {
public:
    TDelMyTeamFrm();

    QLabel* Header = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* YesBtn = nullptr;

    // Deletes the account's team TeamID (its roster rows stay) and shows the team list.
    void YesBtnClick();
    void BackBtnClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TDelMyTeamFrm* DelMyTeamFrm;
