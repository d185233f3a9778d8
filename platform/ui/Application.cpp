#include "platform/ui/Application.h"

#include "platform/ui/FormRegistry.h"

#include <QMetaObject>

namespace platform::ui {

std::atomic<bool> Application::terminated_{false};
Form* Application::mainForm_ = nullptr;

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false);
}

Application::~Application() {
    FormRegistry::DestroyAll();
    mainForm_ = nullptr;
}

Application* Application::Instance() {
    return dynamic_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        platform::ui::HandleException(std::current_exception());
        return false;
    }
}

int Application::Run() {
    if (Terminated()) return 0;
    return exec();
}

void Application::Terminate() {
    terminated_ = true;
    // exit(), not quit(): quit() would first send a close to every window, running the forms'
    // close handlers once more.
    if (auto* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
}

bool Application::Terminated() {
    return terminated_;
}

void Application::ResetTerminatedForTesting() {
    if (!terminated_) return;
    // exit() leaves the thread's loops refusing to start until the application loop has run once
    // more, so run it once: the posted end request first, then our own.
    if (auto* app = QCoreApplication::instance()) {
        QCoreApplication::processEvents();
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        QCoreApplication::exec();
    }
    terminated_ = false;
}

void Application::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::SetMainForm(Form* form) {
    mainForm_ = form;
}

Form* Application::MainForm() {
    return mainForm_;
}

namespace {

// Not Qt's application display name: the window system layer appends that to every window title.
std::string& StoredTitle() {
    static std::string title;
    return title;
}

}  // namespace

void Application::SetTitle(const std::string& title) {
    StoredTitle() = title;
}

std::string Application::Title() {
    if (!StoredTitle().empty()) return StoredTitle();
    return QCoreApplication::instance() ? QCoreApplication::applicationName().toStdString()
                                        : std::string();
}

}  // namespace platform::ui
