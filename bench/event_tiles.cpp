// Building the main screen's event tiles: 100 events against 1 000 in one run, the time per tile,
// and whether the cost grows linearly. Also how long the user-interface thread goes without
// serving its event loop while the picture thread loads the pictures in view (the screen's
// responsiveness). Creates a scratch database on the local server; the pictures come from the
// project's web server when the settings name it.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/shell/EventTiles.h"
#include "client/shell/FetchDataThread.h"
#include "client/shell/MainFrmU.h"
#include "client/core/TimingLog.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/FormRegistry.h"
#include "tests/support/client/TempUserFolders.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 7;
constexpr int kMostEvents = 1000;

void AddEvents(platform::db::Connection& connection, int count, const std::string& pictureUrl) {
    connection.ExecuteImmediate(
        "execute block as declare i integer = 0; begin while (i < " + std::to_string(count) +
        ") do begin "
        "insert into wEvents (ProducerID, Association, Event, EName, EType, ECategory, Address, City, State, "
        "BDate, BTIME, BANNER_URL, Schedule) values (1, 'BENCH', :i, 'Bench event ' || :i, 'Type', 'Cat', "
        "'Street ' || :i, 'City' || mod(:i, 100), 'KS', current_date - :i, time '14:05:00', '" +
        pictureUrl + "', true); i = i + 1; end end");
}

// The first `count` events into wEvents, as the search leaves them: open, first row current.
void LoadEvents(int count) {
    platform::db::Dataset& events = DoruMod->wEvents;
    events.Close();
    events.SetSQL("select * from wEvents where Event < :Count order by BDate desc, EName");
    events.ParamByName("Count").SetInteger(count);
    events.Open();
    events.First();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct BuildTimes {
    double buildMs;  // BuildEventTiles, the previous tiles' clearing included
    double freeMs;   // the event loop freeing the previous tiles' widgets
};

BuildTimes TimeBuild(int count) {
    std::vector<double> builds, frees;
    for (int run = 0; run < kRuns; ++run) {
        LoadEvents(count);
        const auto start = Clock::now();
        MainFrm->BuildEventTiles();
        builds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        MainFrm->StopPictureThread();
        const auto freeing = Clock::now();
        MainFrm->ClearEventTiles();
        platform::ui::Application::ProcessMessages();
        frees.push_back(std::chrono::duration<double, std::milli>(Clock::now() - freeing).count());
    }
    return {Median(builds), Median(frees)};
}

// The longest gap between two ticks of a 5 ms timer while one picture pass runs.
double LongestStallDuringPass(int& pictures) {
    LoadEvents(kMostEvents);
    MainFrm->BuildEventTiles();
    const auto firstTurn = Clock::now();
    platform::ui::Application::ProcessMessages();  // lays the new tiles out
    std::printf("first event-loop turn after building %d tiles: %.0f ms\n", kMostEvents,
                std::chrono::duration<double, std::milli>(Clock::now() - firstTurn).count());
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticker.start();
    while (!MainFrm->LoadPictureThread->Finished()) platform::ui::Application::ProcessMessages();
    ticker.stop();
    pictures = static_cast<int>(std::count_if(EventImageBlocks.begin(), EventImageBlocks.end(),
                                              [](const auto& tile) { return !tile->Dirty; }));
    MainFrm->StopPictureThread();
    return static_cast<double>(longest);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto dialogs = platform::ui::Dialogs::InstallRecorder();
    platform::ui::Application app(argc, argv);
    try {
        TempUserFolders folders;
        SetTimingLogSink([](const std::string&) {});
        const platform::db::ConnectionParams db = testsupport::FreshDatabaseParams("bench_tiles");
        InstallSettings settings = testsupport::SettingsFor(db);
        {
            platform::db::Connection connection(db);
            connection.Open();
            const std::string picture = settings.picturesUrl.empty() ? "" : settings.picturesUrl + "/pattern.png";
            AddEvents(connection, kMostEvents, picture);
        }
        DoruMod = new TDoruMod(settings);
        platform::ui::FormRegistry::RunCreate(*DoruMod);
        platform::ui::CreateForm(MainFrm);
        MainFrm->Show();
        platform::ui::Application::ProcessMessages();

        std::printf("event tiles: median of %d builds (BuildEventTiles, picture thread started)\n", kRuns);
        std::printf("%8s %12s %14s %14s\n", "events", "build ms", "us per tile", "free ms");
        const BuildTimes small = TimeBuild(kMostEvents / 10);
        const BuildTimes large = TimeBuild(kMostEvents);
        for (const auto& [count, times] : {std::pair{kMostEvents / 10, small}, std::pair{kMostEvents, large}}) {
            std::printf("%8d %12.2f %14.1f %14.2f\n", count, times.buildMs, 1000.0 * times.buildMs / count,
                        times.freeMs);
        }
        std::printf("growth from %d to %d events: x%.1f for x10 the tiles (linear: about x10)\n", kMostEvents / 10,
                    kMostEvents, large.buildMs / small.buildMs);

        int pictures = 0;
        const double stall = LongestStallDuringPass(pictures);
        std::printf("one picture pass over %d events: %d pictures shown, longest event-loop gap %.0f ms\n",
                    kMostEvents, pictures, stall);

        delete MainFrm;
        MainFrm = nullptr;
        DoruMod->FormDestroy();
        delete DoruMod;
        DoruMod = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
