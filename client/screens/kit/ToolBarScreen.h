#pragma once
// A full-window screen under the shared tool bar: its caption as the centred title and a Back
// button at the left, wired once to BackBtnClick.

#include "client/screens/kit/ClosingForm.h"
#include "client/screens/kit/ScreenToolBar.h"

#include <string>

class QToolButton;

class TToolBarScreen : public TClosingForm {
public:
    explicit TToolBarScreen(const std::string& caption);

    QToolButton* BackBtn = nullptr;
    virtual void BackBtnClick() = 0;

protected:
    const ScreenToolBar& ToolBar() const { return toolBar_; }
    // The room below the tool bar, for the screen's own controls.
    QWidget* Body() const { return toolBar_.body; }
    // Makes `content` fill the body.
    void SetBody(QWidget* content);

private:
    ScreenToolBar toolBar_;
};

// Opened from the main menu: Back returns to the main screen (whose showing closes the menu and
// shows the event tabs again).
class TMenuScreen : public TToolBarScreen {
public:
    explicit TMenuScreen(const std::string& caption);
    void BackBtnClick() override;
};

// Opened from the event hub: Back returns to the hub.
class THubScreen : public TToolBarScreen {
public:
    explicit THubScreen(const std::string& caption);
    void BackBtnClick() override;
};
