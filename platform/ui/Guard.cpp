/*
 * Catches what a handler throws and turns it into a hook call or a message box. Guard catches, and
 * HandleException asks the hook first and shows the box if the hook declines.
 */
#include "platform/ui/Guard.h"

#include "platform/ui/Dialogs.h"

#include <cstdio>
#include <utility>

namespace platform::ui {

std::string ExceptionMessage(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception.";
    }
}

namespace {

ExceptionHook& Hook() {
    static ExceptionHook hook;
    return hook;
}

}  // namespace

void SetExceptionHook(ExceptionHook hook) {
    Hook() = std::move(hook);
}

void HandleException(std::exception_ptr error) noexcept {
    if (!error) return;
    // Declared outside the try so the catch can print it; it is still empty when the hook itself
    // threw.
    std::string message;
    try {
        if (Hook() && Hook()(error)) return;
        message = ExceptionMessage(error);
        Dialogs::ShowMessage(message);
    } catch (...) {
        // The box itself failed: the message must still reach someone.
        std::fprintf(stderr, "Unhandled exception: %s\n", message.c_str());
    }
}

void Guard(const std::function<void()>& fn) noexcept {
    // Calling an empty function would throw std::bad_function_call and show a box for it.
    if (!fn) return;
    try {
        fn();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

}  // namespace platform::ui
