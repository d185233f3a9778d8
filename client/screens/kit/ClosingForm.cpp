/*
 * Gives its screens a caption, the full-window size and the house scroll bars, and turns closing
 * the window into a request to end the program.
 */
#include "client/screens/kit/ClosingForm.h"

#include "client/screens/kit/ScrollBars.h"

#include "platform/ui/Keys.h"
#include "platform/ui/Placement.h"
#include "platform/ui/ProgramEnd.h"

TClosingForm::TClosingForm(const std::string& caption) : TForgetsTyping(this) {
    SetCaption(caption);
    SetFullWindow(true);
    UseHouseScrollBars();
}

void TClosingForm::UseSingleBorder() {
    // In Qt, changing the window flags hides a visible window, so this belongs before the screen
    // is shown.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::ui::kFullWindowSize);
}

void TClosingForm::FormClose() {
    platform::ui::RequestProgramEnd();
}

// The hardware Back key is recognised and deliberately does nothing on the desktop.
void TClosingForm::FormKeyUp(int key, Qt::KeyboardModifiers) {
    if (key == platform::ui::keys::HardwareBack) return;
}
