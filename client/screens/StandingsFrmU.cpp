/*
 * Builds the standings screen around a tool bar and keeps the bar's Back button as
 * StandingsBackBtn, whose click hides the screen and shows the event hub.
 */
#include "client/screens/StandingsFrmU.h"

#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TStandingsFrm* StandingsFrm = nullptr;

TStandingsFrm::TStandingsFrm() : TClosingForm("Standings") {
    StandingsBackBtn = BuildToolBarScreen(this, "Standings").back;
    QObject::connect(StandingsBackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { StandingsBackBtnClick(); }));
}

void TStandingsFrm::StandingsBackBtnClick() {
    Hide();
    ShowEventHub();
}
