#include "client/screens/kit/AccountListScreen.h"

#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"

TAccountListScreen::TAccountListScreen(const std::string& caption) : TMenuScreen(caption) {}

void TAccountListScreen::BackBtnClick() {
    Hide();
    if (AppObj->Path == screen_names::kRegistrationPath) {
        ShowScreen(screen_names::kRegistrationFrm);
    } else {
        ShowMainScreen();
    }
    bRegistration = false;
}
