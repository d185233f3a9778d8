/*
 * Builds the event details screen around a tool bar and connects the bar's Back button to a
 * guarded slot that hides the screen and shows the event hub.
 */
#include "client/screens/EventDetailFrm.h"

#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TEventDetailFrm1* EventDetailFrm1 = nullptr;

TEventDetailFrm1::TEventDetailFrm1() : TClosingForm("Event Details") {
    BackBtn = BuildToolBarScreen(this, "Event Details").back;
    QObject::connect(BackBtn, &QToolButton::clicked,
                     platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TEventDetailFrm1::BackBtnClick() {
    Hide();
    ShowEventHub();
}
