/*
 * Builds the Who's Coming screen around a tool bar and wires its Back button to hide the screen
 * and then show the event hub.
 */
#include "client/screens/ComingFrmU.h"

#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TComingFrm* ComingFrm = nullptr;

TComingFrm::TComingFrm() : TClosingForm("Who's Coming") {
    RegBackBtn = BuildToolBarScreen(this, "Who's Coming").back;
    QObject::connect(RegBackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { RegBackBtnClick(); }));
}

void TComingFrm::RegBackBtnClick() {
    Hide();
    ShowEventHub();
}
