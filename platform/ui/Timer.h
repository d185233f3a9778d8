#pragma once
// A timer with the original framework's Interval / Enabled / OnTimer. It ticks on the
// user-interface thread; the handler runs guarded.

#include <functional>
#include <memory>

class QTimer;

namespace platform::ui {

class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Milliseconds, default 1000; changing it while enabled starts the wait again.
    void SetInterval(int ms);
    int Interval() const { return interval_; }
    // Stored disabled. Disabling inside OnTimer stops it: a handler that disables its timer at
    // its first tick makes it fire exactly once.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // No tick while the handler still runs (a modal box inside it) and none after the program's
    // end was requested.
    std::function<void()> OnTimer;

private:
    void Restart();
    void Tick();

    std::unique_ptr<QTimer> timer_;
    int interval_ = 1000;
    bool enabled_ = false;
    bool inHandler_ = false;
};

}  // namespace platform::ui
