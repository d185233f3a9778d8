#pragma once
// Waiting in the player tests, always bounded: with the interface thread served (hand-offs,
// timers) or without.

#include "tests/support/WaitUntil.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace playertest {

// Serves the user-interface thread until pred holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    return testsupport::WaitUntil(
        pred, limit, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
}

// Polls until done holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return testsupport::WaitUntil(done, limit);
}

// Runs fn when the scope ends. Declared after the variables a player's handler uses, it closes
// the player before they go, also when an assertion leaves the test early.
template <class F>
class AtScopeEnd {
public:
    explicit AtScopeEnd(F fn) : fn_(std::move(fn)) {}
    ~AtScopeEnd() { fn_(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    F fn_;
};

}  // namespace playertest
