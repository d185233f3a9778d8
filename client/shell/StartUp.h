#pragma once
// The client's start-up and end: the five start-up forms in their order, and the sequence that
// stores the session record when the program ends.

#include "common/InstallSettings.h"

// Creates the splash form, the data module, the sign-in form, the main form and the event-details
// form, in this order; the splash form is visible, without its show handler, while the data module
// opens its connection. When that fails, shows the error's message and returns false.
bool CreateStartupForms(const InstallSettings& settings);
// Shows the splash form, the application's main window: its show handler hands over to the data
// module.
void ShowMainWindow();
// The end of the program: the data module writes the session record, which is stored, and
// frees the context object; then the forms go.
void FinishProgram();
