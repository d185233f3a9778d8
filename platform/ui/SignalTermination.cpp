#include "platform/ui/SignalTermination.h"

#include "platform/ui/Application.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

namespace platform::ui {

namespace {

int wakeFds[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
}

}  // namespace

void TerminateOnSignals() {
    if (wakeFds[0] < 0) {
        if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        auto* notifier =
            new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, Application::Instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char buffer[16];
            while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
            }
            Application::Terminate();
        });
    }
    // Installed again on every call: a library may have put its own handlers in place since.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace platform::ui
