#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace uitest {

// Runs events until the condition holds or the time is up; returns the condition.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs events for a while (to see that something does NOT happen).
inline void RunEventsFor(int ms) {
    WaitUntil([] { return false; }, ms);
}

// Ends the test program when a step that could deadlock does not finish in time.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
        thread_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                std::fprintf(stderr, "Watchdog: %s did not finish (deadlock?)\n", what_.c_str());
                std::_Exit(3);
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// Every ui test records its boxes and leaves no end request behind.
class UiTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::ui::Application::ResetTerminatedForTesting();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<platform::ui::DialogRecorder> dialogs =
        platform::ui::Dialogs::InstallRecorder();
};

}  // namespace uitest
