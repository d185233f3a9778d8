#pragma once
// Editor of one own event, bound to the data module's wMyEvent row: name, type, description,
// the charge and the join permission; on to the dates, the joins and the deletion.

#include "client/screens/kit/ToolBarScreen.h"

class QPushButton;

namespace platform::ui {
class TBoundCheckBox;
class TBoundComboBox;
class TBoundDateEdit;
class TBoundEdit;
class TBoundMemo;
class TBoundNumberEdit;
class TBoundTimeEdit;
}  // namespace platform::ui

class TMyEventFrm : public TToolBarScreen {
public:
    TMyEventFrm();

    platform::ui::TBoundEdit* EName = nullptr;
    platform::ui::TBoundComboBox* ETypeCombo = nullptr;
    platform::ui::TBoundMemo* EMemo = nullptr;
    platform::ui::TBoundCheckBox* PayWatchCk = nullptr;
    platform::ui::TBoundNumberEdit* PayWatchAmt = nullptr;
    platform::ui::TBoundCheckBox* AllowJoinCk = nullptr;
    platform::ui::TBoundDateEdit* BDate = nullptr;  // stored hidden
    platform::ui::TBoundTimeEdit* BTime = nullptr;  // stored hidden
    QPushButton* DateButton = nullptr;
    QPushButton* JoinsButton = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* SaveBtn = nullptr;

    bool bComboLoaded = false;
    bool bEventLoaded = false;

    void ETypeComboEnter();
    void SaveBtnClick();
    void DateButtonClick();
    void JoinsButtonClick();
    void DeleteBtnClick();
    void BackBtnClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void OfferButtons();
    bool deleteOffered_ = false;
};

extern TMyEventFrm* MyEventFrm;
