#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Placement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <chrono>
#include <thread>

namespace platform::ui {

namespace {

constexpr auto kExposedWithin = std::chrono::seconds(1);

}  // namespace

Form::Form() : QWidget(nullptr) {}

Form::~Form() {
    FormRegistry::Forget(this);
    if (Application::MainForm() == this) Application::SetMainForm(nullptr);
}

void Form::Show() {
    if (isVisible() && !shownBeforeHandlers_) {
        BringToFront();
        return;
    }
    if (!isVisible()) {
        PlaceForShowing();
        show();
    }
    shownBeforeHandlers_ = false;
    Guard([this] { FormShow(); });
}

void Form::ShowBeforeHandlers() {
    if (isVisible()) return;
    PlaceForShowing();
    show();
    shownBeforeHandlers_ = true;
    // A window is painted only once the window system has reported it exposed.
    const auto end = std::chrono::steady_clock::now() + kExposedWithin;
    while (!testAttribute(Qt::WA_Mapped) && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    repaint();
}

void Form::Hide() {
    if (!isVisible()) return;
    hide();
    Guard([this] { FormHide(); });
}

void Form::Close() {
    if (closing_) return;  // a close handler that closes its own form again
    closing_ = true;
    Guard([this] { FormClose(); });
    Hide();
    closing_ = false;
    if (Application::MainForm() == this) Application::Terminate();
}

void Form::BringToFront() {
    raise();
    activateWindow();
}

bool Form::Visible() const {
    return isVisible();
}

void Form::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

std::string Form::Caption() const {
    return windowTitle().toStdString();
}

// A full-window form keeps its size whatever its content asks for: content that would need more
// is cut at the window's edge rather than pushing the window (and its close box) off the screen.
void Form::SetFullWindow(bool fullWindow) {
    fullWindow_ = fullWindow;
    if (fullWindow) {
        setFixedSize(kFullWindowSize);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void Form::SetDesignedSize(int width, int height) {
    resize(width, height);
}

void Form::closeEvent(QCloseEvent* event) {
    // The window system's close goes the way of Close(), which does the hiding itself.
    event->ignore();
    Close();
}

void Form::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    const int key = keys::FromQtKey(event->key());
    const auto modifiers = event->modifiers();
    Guard([&] { FormKeyUp(key, modifiers); });
}

void Form::PlaceForShowing() {
    if (fullWindow_) resize(kFullWindowSize);
    QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target) return;
    // The frame is known only once shown; before that it equals the client size.
    const QSize outer = frameGeometry().size().expandedTo(size());
    move(CentredTopLeft(target->availableGeometry(), outer));
}

}  // namespace platform::ui
