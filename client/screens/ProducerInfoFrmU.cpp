/*
 * Builds the producer info screen around a tool bar and connects the bar's Back button to a
 * guarded slot that hides the screen and shows the event hub.
 */
#include "client/screens/ProducerInfoFrmU.h"

#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TProducerInfoFrm* ProducerInfoFrm = nullptr;

TProducerInfoFrm::TProducerInfoFrm() : TClosingForm("Producer Info") {
    BackBtn = BuildToolBarScreen(this, "Producer Info").back;
    QObject::connect(BackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TProducerInfoFrm::BackBtnClick() {
    Hide();
    ShowEventHub();
}
