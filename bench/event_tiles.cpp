// Building the main screen's event tiles for 100, 1 000 and 10 000 events in one run: the build
// time, the longest the user-interface thread goes without serving its event loop while building
// and while scrolling from the top to the bottom, how many tile widgets live, and the memory. Also
// the longest gap while the picture thread loads the pictures in view. Creates a scratch database
// on the local server; the pictures come from the project's web server when the settings name it.

#include "bench/BenchProgram.h"
#include "bench/ClientBench.h"
#include "bench/Median.h"
#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/TimingLog.h"
#include "client/shell/EventTiles.h"
#include "client/shell/FetchDataThread.h"
#include "client/shell/MainFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/FormRegistry.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/client/TempUserFolders.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
int timedRuns = 5;
int mostEvents = 10000;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

void AddEvents(platform::db::Connection& connection, int count, const std::string& pictureUrl) {
    connection.ExecuteImmediate("execute block as declare i integer = 0; begin while (i < " +
                                std::to_string(count) +
                                ") do begin "
                                "insert into wEvents (ProducerID, Association, Event, EName, "
                                "EType, ECategory, Address, City, State, "
                                "BDate, BTIME, BANNER_URL, Schedule) values (1, 'BENCH', :i, "
                                "'Bench event ' || :i, 'Type', 'Cat', "
                                "'Street ' || :i, 'City' || mod(:i, 100), 'KS', current_date - "
                                "mod(:i, 3000), time '14:05:00', '" +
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

// The longest gap between two ticks of a 2 ms timer while `work` runs from the event loop and
// the loop then settles (lays out and paints what the work changed).
double LongestGap(const std::function<void()>& work) {
    bool done = false;
    QTimer::singleShot(0, [&] {
        work();
        done = true;
    });
    TickGapMeter gaps(2);
    while (!done) platform::ui::Application::ProcessMessages();
    const auto settle = Clock::now();
    while (MsSince(settle) < 50) platform::ui::Application::ProcessMessages();
    return gaps.LongestMs();
}

struct BuildFigures {
    int events = 0;
    double buildMs = 0;    // BuildEventTiles, the previous tiles' clearing included
    double gapMs = 0;      // longest event-loop gap for a build run from the event loop
    int widgets = 0;       // tile widgets after the build
    long rssGrowthKb = 0;  // what the first build of this many events added
};

BuildFigures MeasureBuilds(int count) {
    BuildFigures figures;
    figures.events = count;
    LoadEvents(count);
    MainFrm->StopPictureThread();
    MainFrm->ClearEventTiles();
    platform::ui::Application::ProcessMessages();
    const long before = StatusKb("VmRSS");
    std::vector<double> builds;
    for (int run = 0; run < timedRuns; ++run) {
        LoadEvents(count);
        const auto start = Clock::now();
        MainFrm->BuildEventTiles();
        builds.push_back(MsSince(start));
        MainFrm->StopPictureThread();
        if (run == 0) figures.rssGrowthKb = StatusKb("VmRSS") - before;
        platform::ui::Application::ProcessMessages();
    }
    figures.buildMs = Median(builds);
    LoadEvents(count);
    figures.gapMs = LongestGap([] { MainFrm->BuildEventTiles(); });
    MainFrm->StopPictureThread();
    figures.widgets = MainFrm->TileWidgetCount();
    return figures;
}

struct ScrollFigures {
    int steps = 0;
    double longestStepMs = 0;
    double meanStepMs = 0;
    int mostWidgets = 0;
    bool lastRowShown = false;
};

// From the top to the bottom a third of a page at a time (a few wheel turns), each step a turn of
// the event loop that moves the widgets and paints.
ScrollFigures ScrollTopToBottom() {
    ScrollFigures figures;
    QScrollBar* bar = MainFrm->EventContainer->verticalScrollBar();
    bar->setValue(0);
    platform::ui::Application::ProcessMessages();
    const int step = std::max(1, bar->pageStep() / 3);
    double total = 0;
    while (bar->value() < bar->maximum()) {
        const auto start = Clock::now();
        bar->setValue(bar->value() + step);
        platform::ui::Application::ProcessMessages();
        const double took = MsSince(start);
        total += took;
        figures.longestStepMs = std::max(figures.longestStepMs, took);
        figures.mostWidgets = std::max(figures.mostWidgets, MainFrm->TileWidgetCount());
        ++figures.steps;
    }
    figures.meanStepMs = figures.steps > 0 ? total / figures.steps : 0;
    const TEventImageBlock& last = *EventImageBlocks.back();
    figures.lastRowShown = last.Layout != nullptr && last.Layout->isVisible() &&
                           last.EventNameControl->text().toStdString() == last.EventName;
    bar->setValue(0);
    platform::ui::Application::ProcessMessages();
    return figures;
}

// The longest gap between two ticks of a 5 ms timer while one picture pass runs.
double LongestStallDuringPass(int& pictures) {
    LoadEvents(mostEvents);
    MainFrm->BuildEventTiles();
    platform::ui::Application::ProcessMessages();
    TickGapMeter gaps(5);
    while (!MainFrm->LoadPictureThread->Finished()) platform::ui::Application::ProcessMessages();
    const double longest = gaps.LongestMs();
    pictures = static_cast<int>(std::count_if(EventImageBlocks.begin(), EventImageBlocks.end(),
                                              [](const auto& tile) { return !tile->Dirty; }));
    MainFrm->StopPictureThread();
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    TBenchArguments args("bench_event_tiles",
                         "The main screen's event tiles for 100, 1 000 and 10 000 events: build "
                         "time, event-loop gaps while building, scrolling and loading pictures, "
                         "widgets and memory.",
                         {{"--runs", "N", "builds per figure (5; 1 in the short form)"}});
    args.Parse(argc, argv);
    RequireServers("bench_event_tiles");
    timedRuns = args.Int("--runs", 5, 1);
    if (args.Short()) mostEvents = 300;
    return RunClientBench(argc, argv, [] {
        const platform::db::ConnectionParams db = testsupport::FreshDatabaseParams("bench_tiles");
        InstallSettings settings = testsupport::SettingsFor(db);
        {
            platform::db::Connection connection(testsupport::OwnerParams(db));
            connection.Open();
            const std::string picture =
                settings.picturesUrl.empty() ? "" : settings.picturesUrl + "/pattern.png";
            AddEvents(connection, mostEvents, picture);
        }
        StartDataModule(settings);
        platform::ui::CreateForm(MainFrm);
        MainFrm->Show();
        platform::ui::Application::ProcessMessages();

        std::printf(
            "event tiles: BuildEventTiles, median of %d builds (picture thread started, then "
            "stopped)\n",
            timedRuns);
        std::printf("%8s %10s %12s %14s %10s %16s\n", "events", "build ms", "us per event",
                    "longest gap ms", "widgets", "RSS growth KiB");
        for (const int count : {100, 1000, mostEvents}) {
            if (count > mostEvents) continue;
            const BuildFigures f = MeasureBuilds(count);
            std::printf("%8d %10.2f %12.1f %14.0f %10d %16ld\n", f.events, f.buildMs,
                        1000.0 * f.buildMs / f.events, f.gapMs, f.widgets, f.rssGrowthKb);
        }

        const auto fetching = Clock::now();
        LoadEvents(mostEvents);
        std::printf(
            "for comparison, fetching the %d rows into wEvents (select *, before the build): %.0f "
            "ms\n",
            mostEvents, MsSince(fetching));
        MainFrm->BuildEventTiles();
        MainFrm->StopPictureThread();
        const ScrollFigures s = ScrollTopToBottom();
        std::printf(
            "scrolling %d events top to bottom in %d steps: longest step %.1f ms, mean %.2f ms, "
            "at most %d tile widgets, last row shown: %s\n",
            mostEvents, s.steps, s.longestStepMs, s.meanStepMs, s.mostWidgets,
            s.lastRowShown ? "yes" : "NO");

        int pictures = 0;
        const double stall = LongestStallDuringPass(pictures);
        std::printf(
            "one picture pass over %d events: %d pictures shown, longest event-loop gap %.0f ms\n",
            mostEvents, pictures, stall);
        std::printf("peak memory (VmHWM): %ld KiB; now (VmRSS): %ld KiB\n", StatusKb("VmHWM"),
                    StatusKb("VmRSS"));

        delete MainFrm;
        MainFrm = nullptr;
        EndDataModule();
    });
}
