/*
 * Lets a handler see a widget's key presses first, through an event filter that translates each Qt
 * key and passes the code by reference, so the handler's change to it decides whether the widget
 * still gets the key.
 */
#include "platform/ui/KeyDownHook.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Keys.h"

#include <QEvent>
#include <QKeyEvent>

namespace platform::ui {

namespace {

class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QWidget* widget, KeyDownHandler handler)
        : QObject(widget), handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keys::FromQtKey(keyEvent->key());
        // Leaves here so that None after the handler can only mean that the handler set it.
        if (key == keys::None) return false;
        const auto modifiers = keyEvent->modifiers();
        Guard([&] { handler_(key, modifiers); });
        return key == keys::None;
    }

private:
    KeyDownHandler handler_;
};

}  // namespace

void OnKeyDown(QWidget* widget, KeyDownHandler handler) {
    if (!widget || !handler) return;
    // The widget is the filter's parent and deletes it.
    widget->installEventFilter(new KeyDownFilter(widget, std::move(handler)));
}

}  // namespace platform::ui
