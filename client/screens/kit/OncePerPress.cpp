/*
 * Runs an action while its control ignores presses, so presses made during a slow action do not
 * start it again. RunOncePerPress tests a busy mark on the control, then a scope object sets the
 * mark and installs an event filter. When the scope ends, the queued events are handled while the
 * filter still stands, and the control listens again after that.
 */
#include "client/screens/kit/OncePerPress.h"

#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

constexpr const char* kBusyProperty = "tavrolanPressBusy";

bool IsPress(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
    }
}

// Swallows the control's presses while it is installed.
class PressSwallower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return IsPress(event->type()); }
};

// Installed for the action's time; at its end the presses queued meanwhile are delivered (and
// swallowed) before the control listens again.
class BusyControl {
public:
    explicit BusyControl(QWidget* control) : control_(control), swallower_(new PressSwallower) {
        control_->setProperty(kBusyProperty, true);
        control_->installEventFilter(swallower_);
    }
    ~BusyControl() {
        // Must come before the filter is removed: a click queued during the action would otherwise
        // reach the control and start it again.
        platform::ui::Application::ProcessMessages();
        // The action or the events just handled may have deleted the control; the QPointer is null
        // then.
        if (control_) {
            control_->removeEventFilter(swallower_);
            control_->setProperty(kBusyProperty, false);
        }
        delete swallower_;
    }
    BusyControl(const BusyControl&) = delete;
    BusyControl& operator=(const BusyControl&) = delete;

private:
    QPointer<QWidget> control_;
    PressSwallower* swallower_;
};

}  // namespace

bool RunOncePerPress(QWidget* control, const std::function<void()>& action) {
    // Stops a nested call while the action runs. The mark sits on the control, so other controls
    // are not held up.
    if (control->property(kBusyProperty).toBool()) return false;
    BusyControl busy(control);
    action();
    return true;
}

void OnWritingClick(QAbstractButton* button, std::function<void()> handler) {
    QObject::connect(button, &QAbstractButton::clicked,
                     platform::ui::GuardedSlot([button, handler = std::move(handler)] {
                         RunOncePerPress(button, handler);
                     }));
}
