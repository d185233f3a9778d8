#pragma once
// How a screen asks for the end of the program without knowing who ends it: the owner of the
// program's end (the client's data module) installs the handler; without one, nothing happens.

#include <functional>

namespace platform::ui {

void SetProgramEndHandler(std::function<void()> handler);
void RequestProgramEnd();

}  // namespace platform::ui
