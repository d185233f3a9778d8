/*
 * Gives a menu screen its caption, on the form and on the tool bar, and a Back that hides it and
 * shows the main screen.
 */
#include "client/screens/MenuScreen.h"

#include "client/core/MainFrmU.h"
#include "client/screens/ScreenToolBar.h"
#include "platform/ui/Guard.h"

#include <QToolButton>

TMenuScreen::TMenuScreen(const std::string& caption) : TClosingForm(caption) {
    BackBtn = BuildToolBarScreen(this, QString::fromStdString(caption)).back;
    // The call is virtual, so a derived screen's override answers the press.
    QObject::connect(BackBtn, &QToolButton::clicked,
                     platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TMenuScreen::BackBtnClick() {
    Hide();
    MainFrm->Show();
}
