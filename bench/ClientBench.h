#pragma once
// What the client's benchmarks share: the program around the measuring (offscreen, boxes
// recorded, the user's folders in a temporary tree, the timing log silent), the data module on a
// scratch database, and a dataset fetch of whole statements, the floor a screen is measured on.

#include "client/core/DoruModU.h"
#include "client/core/TimingLog.h"
#include "common/InstallSettings.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/FormRegistry.h"
#include "tests/support/client/TempUserFolders.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

// Runs `measure` as a client benchmark; returns the exit status, 1 with a message when it throws.
inline int RunClientBench(int argc, char** argv, const std::function<void()>& measure) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    auto dialogs = platform::ui::Dialogs::InstallRecorder();
    platform::ui::Application app(argc, argv);
    try {
        TempUserFolders folders;
        SetTimingLogSink([](const std::string&) {});
        measure();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}

// The data module on the database of `settings`, made as the program makes it.
inline void StartDataModule(const InstallSettings& settings) {
    DoruMod = new TDoruMod(settings);
    platform::ui::FormRegistry::RunCreate(*DoruMod);
}

// Closes and frees the data module, after the screens that use it.
inline void EndDataModule() {
    DoruMod->FormDestroy();
    delete DoruMod;
    DoruMod = nullptr;
}

// The longest gap between two ticks of a timer of `intervalMs`, from the making to LongestMs():
// how long the event loop was kept from serving meanwhile.
class TickGapMeter {
public:
    explicit TickGapMeter(int intervalMs) {
        ticker_.setInterval(intervalMs);
        QObject::connect(&ticker_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
        sinceTick_.start();
        ticker_.start();
    }
    // Stops the ticks.
    double LongestMs() {
        ticker_.stop();
        return static_cast<double>(longest_);
    }

private:
    QTimer ticker_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};

// Every row of each statement, fetched through a dataset on the data module's connection.
inline void FetchAll(const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) {
        platform::db::Dataset q(DoruMod->Corvella);
        q.SetSQL(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
        }
    }
}
