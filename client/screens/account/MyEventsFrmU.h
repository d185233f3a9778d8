#pragma once
// List of the account's own events (and a producer account's events): a record panel per event;
// a panel opens the event in the editor, New opens the editor on a new event.

#include "client/screens/kit/ToolBarScreen.h"

class QPushButton;

namespace platform::ui {
class TLayoutGrid;
}

class TMyEventsFrm : public TMenuScreen {
public:
    TMyEventsFrm();

    platform::ui::TLayoutGrid* MyEventsGrid = nullptr;
    QPushButton* NewBtn = nullptr;

    void MyEventBtnClick(int recNo);
    void NewBtnClick();

protected:
    void FormShow() override;
};

extern TMyEventsFrm* MyEventsFrm;
