#pragma once
// Screens by name. The shell registers every screen once at start-up; the layers below it (the
// data module's start-up step, the navigation door) reach a screen by its name without knowing
// its class.

#include "platform/ui/FormFactory.h"

#include <functional>
#include <string>

namespace platform::ui {
class Form;
}

struct ScreenEntry {
    std::function<platform::ui::Form&()> open;      // creates on first use
    std::function<platform::ui::Form*()> existing;  // the instance, or null while none was made
    bool restorable = false;                        // the start-up step may return to it
};

void RegisterScreen(const std::string& name, ScreenEntry entry);
// Registers the screen held in a form global ("TLogonFrm* LogonFrm").
template <class T>
void RegisterScreen(const std::string& name, T*& global, bool restorable = false) {
    RegisterScreen(
        name, ScreenEntry{
                  [&global]() -> platform::ui::Form& { return *platform::ui::CreateForm(global); },
                  [&global]() -> platform::ui::Form* { return global; }, restorable});
}

// The screen, created on first use; a name nobody registered is a programming error (logic_error).
platform::ui::Form& ScreenNamed(const std::string& name);
// The screen when it exists already; nothing is created.
platform::ui::Form* ExistingScreen(const std::string& name);
// True for a registered screen that the start-up step may show again (AppObj->CurrentScreen).
bool RestorableScreen(const std::string& name);
