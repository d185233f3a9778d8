/*
 * Builds the registration screen's frame, a tool bar whose Back button is kept in the form and,
 * when clicked, hides the screen and shows the event hub.
 */
#include "client/screens/RegistrationFrmU.h"

#include "client/screens/EventFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TRegistrationFrm* RegistrationFrm = nullptr;

TRegistrationFrm::TRegistrationFrm() : TClosingForm("Registration") {
    BackBtn = BuildToolBarScreen(this, "Registration").back;
    QObject::connect(BackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TRegistrationFrm::BackBtnClick() {
    Hide();
    ShowEventHub();
}
