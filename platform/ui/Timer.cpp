/*
 * Wraps a QTimer that runs only while the timer is enabled and its interval is positive; both
 * setters go through Restart, and each timeout through Tick.
 */
#include "platform/ui/Timer.h"

#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"

#include <QTimer>

namespace platform::ui {

Timer::Timer() : timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Tick(); });
}

Timer::~Timer() = default;

void Timer::SetInterval(int ms) {
    // Setting the same interval again does not restart the running wait.
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void Timer::Restart() {
    if (enabled_ && interval_ > 0) {
        timer_->start(interval_);
    } else {
        timer_->stop();
    }
}

void Timer::Tick() {
    // Ticks that arrive while the handler runs are dropped, not queued.
    if (!enabled_ || inHandler_ || Application::Terminated()) return;
    inHandler_ = true;
    auto handler = OnTimer;  // the handler may replace OnTimer while it runs
    Guard(handler);
    inHandler_ = false;
}

}  // namespace platform::ui
