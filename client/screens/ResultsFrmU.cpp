/*
 * Builds the results screen around a tool bar and keeps the bar's Back button as ResultsBackBtn,
 * whose click hides the screen and shows the event hub.
 */
#include "client/screens/ResultsFrmU.h"

#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TResultsFrm* ResultsFrm = nullptr;

TResultsFrm::TResultsFrm() : TClosingForm("Event Results") {
    ResultsBackBtn = BuildToolBarScreen(this, "Event Results").back;
    QObject::connect(ResultsBackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { ResultsBackBtnClick(); }));
}

void TResultsFrm::ResultsBackBtnClick() {
    Hide();
    ShowEventHub();
}
