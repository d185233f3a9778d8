/*
 * Builds the drag screen around a tool bar whose Back button, through a guarded slot, hides the
 * screen before showing the event hub.
 */
#include "client/screens/DragFrmU.h"

#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TDragFrm* DragFrm = nullptr;

TDragFrm::TDragFrm() : TClosingForm("The Drag") {
    BackBtn = BuildToolBarScreen(this, "The Drag").back;
    QObject::connect(BackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TDragFrm::BackBtnClick() {
    Hide();
    ShowEventHub();
}
