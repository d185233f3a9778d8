/*
 * Builds the draw screen around a tool bar and keeps its Back button, whose click hides the screen
 * and brings up the event hub.
 */
#include "client/screens/DrawFrmU.h"

#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TDrawFrm* DrawFrm = nullptr;

TDrawFrm::TDrawFrm() : TClosingForm("Draw Form") {
    BackBtn = BuildToolBarScreen(this, "Draw Form").back;
    QObject::connect(BackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TDrawFrm::BackBtnClick() {
    Hide();
    ShowEventHub();
}
