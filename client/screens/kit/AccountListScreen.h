#pragma once
// The account's family-member and animal lists: opened from the main menu, or from the
// registration screen's Add buttons, to which Back then returns.

#include "client/screens/kit/ToolBarScreen.h"

class TAccountListScreen : public TMenuScreen {
public:
    explicit TAccountListScreen(const std::string& caption);

    bool bRegistration = false;  // opened from the registration screen

    // Back to registration when it opened the list (Path "RegFrm"), else to the main screen.
    void BackBtnClick() override;
};
