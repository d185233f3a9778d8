#include "client/screens/kit/ScrollBars.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

namespace {

// The track keeps the platform's width, so no layout changes; the arrows go, the handle is the
// control. A bar with a style sheet of its own keeps it.
constexpr const char* kSheet =
    "QScrollBar:vertical { background: #eef0f2; width: 14px; margin: 0; }"
    "QScrollBar:horizontal { background: #eef0f2; height: 14px; margin: 0; }"
    "QScrollBar::handle { background: #8f99a4; border-radius: 4px; margin: 2px; }"
    "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: #6f7a86; }"
    "QScrollBar::handle:vertical { min-height: 24px; }"
    "QScrollBar::handle:horizontal { min-width: 24px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

class HouseLook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            auto* bar = qobject_cast<QScrollBar*>(watched);
            if (bar != nullptr && bar->styleSheet().isEmpty()) bar->setStyleSheet(kSheet);
        }
        return false;
    }
};

}  // namespace

void UseHouseScrollBars() {
    static HouseLook* look = nullptr;
    if (look != nullptr || qApp == nullptr) return;
    look = new HouseLook(qApp);
    qApp->installEventFilter(look);
}

const char* HouseScrollBarSheet() {
    return kSheet;
}
