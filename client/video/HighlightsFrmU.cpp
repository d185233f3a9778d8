#include "client/video/HighlightsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/MainFrmU.h"
#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

THighlightsFrm* HighlightsFrm = nullptr;

THighlightsFrm::THighlightsFrm() : TClosingForm("Highlights") {
    BackBtn = BuildToolBarScreen(this, "Highlights").back;
    QObject::connect(BackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void THighlightsFrm::BackBtnClick() {
    Hide();
    if (AppObj->Path == "EventFrm") {
        ShowEventHub();
    } else {
        platform::ui::CreateForm(MainFrm)->Show();
    }
}
