/*
 * Builds the schedule screen around a tool bar whose Back button hides the screen first and then
 * shows the event hub.
 */
#include "client/screens/ScheduleFrmU.h"

#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TScheduleFrm* ScheduleFrm = nullptr;

TScheduleFrm::TScheduleFrm() : TClosingForm("Schedule") {
    BackBtn = BuildToolBarScreen(this, "Schedule").back;
    QObject::connect(BackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TScheduleFrm::BackBtnClick() {
    Hide();
    ShowEventHub();
}
