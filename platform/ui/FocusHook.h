#pragma once
// The original framework's OnEnter: a handler that runs when a control receives the focus from
// the user or from another control. The window becoming active again, or a drop-down list
// closing, does not count as entering the control.

#include <functional>

class QWidget;

namespace platform::ui {

// The hook lives as long as the control; the handler runs guarded.
void OnFocusIn(QWidget* control, std::function<void()> handler);

}  // namespace platform::ui
