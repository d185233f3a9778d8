#pragma once
// Registers every screen of the client under its name (client/core/ScreenNames.h). A new screen
// is one line here.

void RegisterScreens();
