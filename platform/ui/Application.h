#pragma once
// The program's application object over QApplication. Exceptions never reach Qt: handlers run
// guarded (Guard.h) and notify() catches whatever still escapes an event. The loop does not end
// when the last window closes; it ends on Terminate, or when the main form is closed.

#include "platform/ui/Guard.h"

#include <QApplication>

#include <atomic>
#include <string>

namespace platform::ui {

class Form;

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    // Destroys the forms made by CreateForm, newest first, while Qt is still up.
    ~Application() override;

    static Application* Instance();

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs the loop until the end is requested; returns at once when it already was.
    int Run();
    // Asks the loop to end: posted, so the handler in progress runs to its end first. From now on
    // no timer fires and message boxes close at once.
    static void Terminate();
    static bool Terminated();
    static void ResetTerminatedForTesting();
    // Runs the events waiting now.
    static void ProcessMessages();

    // Closing the main form ends the program.
    static void SetMainForm(Form* form);
    static Form* MainForm();

    // Caption of plain messages (Dialogs::ShowMessage); the application's name until set. Window
    // titles are exactly their forms' captions.
    static void SetTitle(const std::string& title);
    static std::string Title();

    static void HandleException(std::exception_ptr error) noexcept {
        platform::ui::HandleException(error);
    }

private:
    static std::atomic<bool> terminated_;
    static Form* mainForm_;
};

}  // namespace platform::ui
