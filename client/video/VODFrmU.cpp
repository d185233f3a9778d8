#include "client/video/VODFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/MainFrmU.h"
#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "client/video/LiveFrmU.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TVODFrm* VODFrm = nullptr;

TVODFrm::TVODFrm() : TClosingForm("Archived Broadcasts") {
    BackBtn = BuildToolBarScreen(this, "Archived Broadcasts").back;
    QObject::connect(BackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TVODFrm::BackBtnClick() {
    Hide();
    if (AppObj->Live) {
        platform::ui::CreateForm(LiveFrm)->Show();
    } else if (AppObj->Path == "EventFrm") {
        ShowEventHub();
    } else {
        platform::ui::CreateForm(MainFrm)->Show();
    }
}
