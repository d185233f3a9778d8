#pragma once
// The hand that double-clicks on a slow link: the second press comes while the first one's action
// still waits for the database. The interface thread is busy then, so the second press waits in
// the event queue and is delivered the moment the first action returns, as a window system would.

#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include <chrono>

namespace clienttest {

// Presses the button twice, the second press queued before the first one's action has ended.
// Returns how long the first press's action took (at least two delays of a delaying link when it
// reached the database).
inline std::chrono::milliseconds PressTwiceWithinTheDelay(QAbstractButton* button) {
    const QPoint at = button->rect().center();
    const QPoint global = button->mapToGlobal(at);
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier));
    QElapsedTimer first;
    first.start();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    const auto took = std::chrono::milliseconds(first.elapsed());
    // The queued press is delivered now; an action it started would run to its end in here.
    for (int i = 0; i < 3; ++i) platform::ui::Application::ProcessMessages();
    return took;
}

}  // namespace clienttest
