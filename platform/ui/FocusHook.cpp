/*
 * Runs a handler when a widget gains the focus, using an event filter that is a child of the
 * widget, so Qt deletes both together. The focus reason carried by the event decides whether the
 * handler runs.
 */
#include "platform/ui/FocusHook.h"

#include "platform/ui/Guard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QWidget>

namespace platform::ui {

namespace {

class FocusInHook : public QObject {
public:
    FocusInHook(QWidget* control, std::function<void()> handler)
        : QObject(control), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                Guard(handler_);
            }
        }
        // The base class answers false, so the control still receives its focus event.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

}  // namespace

// Each call adds another filter; a second handler for the same control does not replace the first.
void OnFocusIn(QWidget* control, std::function<void()> handler) {
    new FocusInHook(control, std::move(handler));
}

}  // namespace platform::ui
