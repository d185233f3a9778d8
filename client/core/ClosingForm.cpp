#include "client/core/ClosingForm.h"

#include "client/core/DoruModU.h"
#include "platform/ui/Keys.h"

TClosingForm::TClosingForm(const std::string& caption) {
    SetCaption(caption);
    SetFullWindow(true);
}

void TClosingForm::FormClose() {
    if (DoruMod != nullptr) DoruMod->Close();
}

// The hardware Back key is recognised and deliberately does nothing on the desktop.
void TClosingForm::FormKeyUp(int key, Qt::KeyboardModifiers) {
    if (key == platform::ui::keys::HardwareBack) return;
}
