#pragma once
// Key-down handlers for single controls (an edit's Enter moving the focus, Enter on a button).

#include <QWidget>

#include <functional>

namespace platform::ui {

// key: a code of Keys.h. Setting it to keys::None keeps the key from the control, so that a
// handler that acts on Enter is not followed by the control's own Enter (a button that clicks).
using KeyDownHandler = std::function<void(int& key, Qt::KeyboardModifiers modifiers)>;

// Runs handler (guarded) before the widget sees each key press; the hook lives as long as the
// widget. Keys without a code reach the widget untouched.
void OnKeyDown(QWidget* widget, KeyDownHandler handler);

}  // namespace platform::ui
