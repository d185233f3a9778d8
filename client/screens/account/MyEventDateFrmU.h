#pragma once
// The dates and times of the own event being edited (the editor's wMyEvent row): Save keeps
// them for the editor's Save, Cancel and Back put back what the row held.

#include "client/screens/kit/ToolBarScreen.h"
#include "platform/db/Values.h"

#include <vector>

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

private:
    static constexpr const char* kDateFields[] = {"BDATE", "BTIME", "EDATE", "ETIME"};
    void RestoreDates();
    std::vector<platform::db::Value> shownWith_;  // the row's dates when the screen was shown
};

extern TMyEventDateFrm* MyEventDateFrm;
