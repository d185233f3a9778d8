#include "client/video/LiveFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/MainFrmU.h"
#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TLiveFrm* LiveFrm = nullptr;

TLiveFrm::TLiveFrm() : TClosingForm("Event Broadcasts") {
    BackBtn = BuildToolBarScreen(this, "Event Broadcasts").back;
    QObject::connect(BackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TLiveFrm::BackBtnClick() {
    Hide();
    if (AppObj->Path == "EventFrm") {
        ShowEventHub();
    } else {
        platform::ui::CreateForm(MainFrm)->Show();
    }
}
