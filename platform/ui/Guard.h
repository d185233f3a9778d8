#pragma once
// The one place where an exception that escapes a handler ends up: its message is shown in a
// modal box and the program carries on. Qt must never see an exception, so every call from Qt
// into our handlers goes through Guard or GuardedSlot.

#include <exception>
#include <functional>
#include <string>

namespace platform::ui {

// The text shown for an exception: what() of a std::exception, a fixed text for anything else.
std::string ExceptionMessage(std::exception_ptr error);

// The program's own handling of some exceptions, asked first: true when it has dealt with the
// exception (no default box is shown then).
using ExceptionHook = std::function<bool(std::exception_ptr)>;
void SetExceptionHook(ExceptionHook hook);

// Shows the exception's message through Dialogs::ShowMessage, unless the program's hook has dealt
// with it. Never throws.
void HandleException(std::exception_ptr error) noexcept;

// Runs fn; any exception goes to HandleException.
void Guard(const std::function<void()>& fn) noexcept;

// Slot for QObject::connect that runs fn guarded; the signal's arguments are dropped.
inline auto GuardedSlot(std::function<void()> fn) {
    return [fn = std::move(fn)]() { Guard(fn); };
}

// Slot that passes the signal's arguments on: GuardedSlot(std::function<void(int)>(...)).
template <class... Args>
auto GuardedSlot(std::function<void(Args...)> fn) {
    return [fn = std::move(fn)](Args... args) { Guard([&] { fn(args...); }); };
}

}  // namespace platform::ui
