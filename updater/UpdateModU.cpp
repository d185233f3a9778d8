/*
 * Runs the updater's steps from timers and keeps the window alive during transfers. Each timer
 * switches itself off before its work, and Timer2 switches on Timer3 only when files and scripts
 * went through. Exceptions from the first two steps are caught in the handlers and passed to the
 * main window. The FTP handlers share one time stamp, which limits how often they serve the
 * window.
 */
#include "updater/UpdateModU.h"

#include "updater/Globals.h"
#include "updater/MainFrmU.h"

#include "platform/ui/Application.h"

#include <QProgressBar>

#include <algorithm>
#include <chrono>

TUpdateMod::TUpdateMod() {
    // All three start switched off, so no step runs until something enables its timer.
    for (platform::ui::Timer* timer : {&Timer1, &Timer2, &Timer3}) {
        timer->SetEnabled(false);
        timer->SetInterval(kStepPauseMs);
    }
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    Timer3.OnTimer = [this] { Timer3Timer(); };
    FtpData.passive = true;
    FtpData.ipv4Only = true;
    FtpData.connectTimeoutSeconds = 30;
    FtpData.stallTimeoutSeconds = 60;
}

void TUpdateMod::Timer1Timer() {
    Timer1.SetEnabled(false);
    try {
        MainFrm->StartUpdate();
    } catch (...) {
        MainFrm->StepFailed(std::current_exception());
    }
}

void TUpdateMod::Timer2Timer() {
    // Switched off first because the work below calls ProcessMessages; a timer still running could
    // fire again in the middle of its own step.
    Timer2.SetEnabled(false);
    MainFrm->FilesIncomplete = false;
    MainFrm->FilesIncompleteReason.clear();
    try {
        // Files come before scripts: if CheckUpdate throws, no script is run. Files that are
        // merely incomplete don't stop the scripts, only the finishing step.
        MainFrm->CheckUpdate();
        MainFrm->CheckSQLUpdates();
    } catch (...) {
        MainFrm->StepFailed(std::current_exception());
        return;
    }
    // A file that did not arrive leaves the window open without the success box.
    if (!MainFrm->FilesIncomplete) {
        Timer3.SetEnabled(true);
    } else if (!platform::ui::Application::Terminated()) {
        MainFrm->ShowFailure(MainFrm->FilesIncompleteReason.empty()
                                 ? "not every program file could be installed"
                                 : MainFrm->FilesIncompleteReason);
    }
}

void TUpdateMod::Timer3Timer() {
    Timer3.SetEnabled(false);
    MainFrm->FinishUpdate();
}

void TUpdateMod::FtpDataWorkBegin() {
    MainFrm->ProgressBar1->setMaximum(100);
    MainFrm->ProgressBar1->setValue(0);
}

void TUpdateMod::FtpDataWork(std::uint64_t received) {
    QProgressBar* bar = MainFrm->ProgressBar1;
    // Limited to the bar's maximum while still 64 bits wide, so a large byte count can't overflow
    // the int.
    const int value = static_cast<int>(
        std::min<std::uint64_t>(received, static_cast<std::uint64_t>(bar->maximum())));
    // The library reports many times a second; the window is served a few dozen times a second.
    const auto now = std::chrono::steady_clock::now();
    // Skipped only if the bar would not move and 40 ms have not yet passed, which makes about 25
    // rounds a second while the value stands still.
    if (value == bar->value() && now - lastServed_ < std::chrono::milliseconds(40)) return;
    lastServed_ = now;
    bar->setValue(value);
    bar->repaint();
    platform::ui::Application::ProcessMessages();
}

// Serves the window when no data arrives and FtpDataWork is not called. Both use lastServed_, so a
// round served by one puts off the next one here.
bool TUpdateMod::FtpDataAbort() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastServed_ >= std::chrono::milliseconds(40)) {
        lastServed_ = now;
        platform::ui::Application::ProcessMessages();
    }
    return MainFrm->TransferCancelled();
}

void TUpdateMod::FtpDataWorkEnd() {
    MainFrm->ProgressBar1->setValue(MainFrm->ProgressBar1->maximum());
}
