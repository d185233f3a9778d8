#pragma once
// Confirmation before an own event is deleted (with its joins).

#include "client/screens/kit/ToolBarScreen.h"

class QLabel;
class QPushButton;

class TDelMyEventFrm : public TToolBarScreen {
public:
    TDelMyEventFrm();

    QLabel* EName = nullptr;  // the tool bar's title
    QLabel* Question = nullptr;
    QPushButton* YesBtn = nullptr;

    void YesBtnClick();
    void BackBtnClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TDelMyEventFrm* DelMyEventFrm;
