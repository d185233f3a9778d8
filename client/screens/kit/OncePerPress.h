#pragma once
// Actions that write are taken once per press. While the action runs the interface thread waits
// for the database, so a second click or key press of the same control queues up behind it and
// would start the action again once the first has finished (a second charge, a second entry, a
// second message). The control therefore ignores its presses from the moment the action starts
// until the presses that came in meanwhile have been delivered.

#include <functional>

class QAbstractButton;
class QWidget;

// Runs `action` unless an action of `control` is already running; false when ignored. An
// exception of the action passes on after the queued presses are dropped, so the control takes
// presses again after a failed write.
bool RunOncePerPress(QWidget* control, const std::function<void()>& action);

// OnClick for a button whose handler writes: the handler runs guarded and once per press.
void OnWritingClick(QAbstractButton* button, std::function<void()> handler);
