#pragma once
// The dates and times of the own event being edited (the editor's wMyEvent row).

#include "client/screens/kit/ToolBarScreen.h"

class QPushButton;

namespace platform::ui {
class TBoundDateEdit;
class TBoundTimeEdit;
}  // namespace platform::ui

class TMyEventDateFrm : public TToolBarScreen {
public:
    TMyEventDateFrm();

    platform::ui::TBoundDateEdit* BDate = nullptr;
    platform::ui::TBoundTimeEdit* BTime = nullptr;
    platform::ui::TBoundDateEdit* EndDate = nullptr;
    platform::ui::TBoundTimeEdit* EndTime = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CancelButton = nullptr;

    bool bDatesInitialized = false;

    void SaveButtonClick();
    void CancelButtonClick();
    void BackBtnClick() override;

protected:
    void FormShow() override;
};

extern TMyEventDateFrm* MyEventDateFrm;
