#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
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
    return testsupport::WaitUntil(condition, std::chrono::milliseconds(timeoutMs), [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    });
}

// Runs events for a while (to see that something does NOT happen).
inline void RunEventsFor(int ms) {
    WaitUntil([] { return false; }, ms);
}

using testsupport::Watchdog;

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
