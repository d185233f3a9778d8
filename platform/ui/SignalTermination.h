#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the orderly way: the user-interface loop gets a
// terminate request, so the forms are destroyed and save their state as after a window close.

namespace platform::ui {

// Call after the libraries that install signal handlers of their own have been loaded (the
// database client does so on its first connection); calling it again puts the handlers back.
void TerminateOnSignals();

}  // namespace platform::ui
