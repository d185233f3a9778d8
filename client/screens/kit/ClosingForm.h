#pragma once
// A full-window screen: 800 x 600 on every showing; closing its window ends the program. What
// is typed into it is forgotten at log-off (TForgetsTyping).

#include "client/screens/kit/ForgetsTyping.h"
#include "platform/ui/Form.h"

#include <string>

class TClosingForm : public platform::ui::Form, public TForgetsTyping {
public:
    explicit TClosingForm(const std::string& caption);

protected:
    // A single border with the system menu only, fixed at the full window's size (every showing
    // is that size anyway).
    void UseSingleBorder();
    void FormClose() override;
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers) override;
};
