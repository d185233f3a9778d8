#pragma once
// A screen opened from the main menu: a tool bar whose Back returns to the main screen (whose
// showing closes the menu and shows the event tabs again).

#include "client/core/ClosingForm.h"

#include <string>

class QToolButton;

class TMenuScreen : public TClosingForm {
public:
    explicit TMenuScreen(const std::string& caption);

    QToolButton* BackBtn = nullptr;
    virtual void BackBtnClick();
};
