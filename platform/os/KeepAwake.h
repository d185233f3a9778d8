#pragma once
// Keeps the display and the system awake while something plays, through the session's
// org.freedesktop.ScreenSaver service (Inhibit / UnInhibit over D-Bus). The calls are
// asynchronous; without a session bus nothing happens. Replies arrive on the thread's event loop.

#include <memory>
#include <string>

namespace platform::os {

class KeepAwake {
public:
    // Asks for one inhibition; it lasts until the last copy of the holder is released (then
    // UnInhibit goes out, at once or as soon as the cookie has arrived). Null without a bus.
    static std::shared_ptr<void> Hold(const std::string& application, const std::string& reason);
};

}  // namespace platform::os
