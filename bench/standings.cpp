// Standings of a 2 000-entry round in each mode: a refresh up to the painted view against the
// same statements run through a dataset with every row fetched (the floor set by the database),
// and the longest event-loop gap while Auto Refresh runs. Creates a scratch database on the
// local server, filled with the owner's login (the client's only reads the results) and read
// with the client's, as the program reads it.

#include "bench/BenchProgram.h"
#include "bench/ClientBench.h"
#include "bench/Median.h"
#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/TimingLog.h"
#include "client/screens/event/StandingsFrmU.h"
#include "client/screens/kit/DatasetGrid.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/FormRegistry.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/client/TempUserFolders.h"

#include <QComboBox>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Replaced in main before the first timing. Both figures of a table row use it, so the refresh and
// the plain fetch are sampled equally often.
int timedRuns = 7;
// Length of the Auto Refresh phase; the short form cuts it to 0.3 s.
double autoRefreshSeconds = 3;
constexpr int kEntries = 2000;
// Starts with a space and ends inside the where clause, so a select list goes in front and a
// further condition or an order by can follow.
constexpr const char* kRound =
    " from wRiders where ProducerID = 1 and Association = 'BENCH' and Event = 1 and EClass = "
    "'Open' and Round = 1";

// Stores one class, its round 1, the division format that round names ('4D') and the entries, all
// under the key that main later puts into AppObj.
void AddRound(platform::db::Connection& c) {
    c.ExecuteImmediate(
        "insert into wClasses (ProducerID, Association, Event, EClass, EOrder, Race) "
        "values (1, 'BENCH', 1, 'Open', 1, true)");
    c.ExecuteImmediate(
        "insert into wClassesDet (ProducerID, Association, Event, EClass, Round, RName, EFormat) "
        "values (1, 'BENCH', 1, 'Open', 1, 'Go', '4D')");
    c.ExecuteImmediate(
        "insert into wFormats (ProducerID, Association, EFormat, D1, D2, D3, D4, D1T, D2T, D3T) "
        "values (1, 'BENCH', '4D', 1, 1, 1, 1, 0.5, 1.0, 1.5)");
    // One block runs the whole loop on the server, which saves a round trip per entry. With i =
    // 1234 the row gets Place 1234, Seed 34, Wins 2, Losses 4 and both times computed as 15 +
    // 1.234 = 16.234. No VTime is below 15, so the timed statement's VTime > 0 keeps all 2000
    // rows.
    c.ExecuteImmediate("execute block as declare i integer = 0; begin while (i < " +
                       std::to_string(kEntries) +
                       ") do begin insert into wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, "
                       "ROUND, RNAME, HORSE, "
                       "PLACE, SEED, WINS, LOSSES, RTIME, VTIME) values (1, 'BENCH', 1, 'Open', 1, "
                       "'Rider ' || :i, "
                       "'Horse ' || :i, :i, mod(:i, 50), mod(:i, 7), mod(:i, 5), 15 + :i / 1000.0, "
                       "15 + :i / 1000.0); i = i + 1; end end");
}

// The first entry is enough, as AddRound stores a single class with a single round.
void Choose(QComboBox* combo) {
    combo->setCurrentIndex(0);
}

// Sets the flags before the form is hidden and shown again, so that showing it already meets the
// new mode. The Enter handlers are called by hand because no user moves the focus into the combos
// here, and the class is chosen before the round that belongs to it.
void SetMode(bool timed, bool games, bool judged) {
    AppObj->Timed = timed;
    AppObj->Games = games;
    AppObj->Judged = judged;
    StandingsFrm->Hide();
    StandingsFrm->Show();
    StandingsFrm->StandClassComboEnter();
    Choose(StandingsFrm->StandClassCombo);
    StandingsFrm->StandRoundComboEnter();
    Choose(StandingsFrm->StandRoundCombo);
}

// Uses repaint() because it paints before it returns; update() would only queue the painting, and
// the timing would miss it.
double RefreshPainted(QWidget* view) {
    return MedianMs(timedRuns, [view] {
        StandingsFrm->RefreshStandingsBtnClick();
        view->repaint();
    });
}

// The longest gap between two ticks of a 5 ms timer while Auto Refresh runs every 100 ms.
double LongestGapUnderAutoRefresh() {
    // All three flags are on, so the measured refreshes run with every mode enabled at once.
    SetMode(true, true, true);
    StandingsFrm->RefreshTimer.SetInterval(100);
    StandingsFrm->RefreshTimer.SetEnabled(true);
    TickGapMeter gaps(5);
    // The seconds become whole milliseconds: 3 gives 3000, room for about 30 refreshes at 100 ms,
    // and 0.3 gives 300, room for about 3.
    const auto end =
        Clock::now() + std::chrono::milliseconds(static_cast<int>(autoRefreshSeconds * 1000));
    while (Clock::now() < end) platform::ui::Application::ProcessMessages();
    const double longest = gaps.LongestMs();
    // Stopped here so that no further refresh fires while main prints the result and takes the
    // form down.
    StandingsFrm->RefreshTimer.SetEnabled(false);
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    TBenchArguments args(
        "bench_standings",
        "Standings of a 2 000-entry round in each mode: a refresh up to the painted view against "
        "its statements' fetch, and the longest event-loop gap under Auto Refresh.",
        {{"--runs", "N", "timings per figure (7; 1 in the short form)"}});
    args.Parse(argc, argv);
    RequireServers("bench_standings");
    // Without --runs this is 7, or 1 in the short form.
    timedRuns = args.Int("--runs", 7, 1);
    if (args.Short()) autoRefreshSeconds = 0.3;
    return RunClientBench(argc, argv, [] {
        const platform::db::ConnectionParams db =
            testsupport::FreshDatabaseParams("bench_standings");
        InstallSettings settings = testsupport::SettingsFor(db);
        {
            // The owner's connection is confined to this block and is gone before the data module
            // starts, so filling and measuring do not share a connection.
            platform::db::Connection owner(testsupport::OwnerParams(db));
            owner.Open();
            AddRound(owner);
        }
        StartDataModule(settings);
        // These values must match the key in kRound and AddRound; otherwise the screen would look
        // for a round that was never stored.
        AppObj->ProducerID = 1;
        AppObj->Association = "BENCH";
        AppObj->Event = 1;
        AppObj->EName = "Bench";
        // Has to come before the table of modes, which copies the view pointers out of the form.
        platform::ui::CreateForm(StandingsFrm);

        const std::string all = std::string("select *") + kRound;
        struct Mode {
            const char* name;
            bool timed, games, judged;
            QWidget* view;
            std::vector<std::string> statements;
        };
        // Each mode pairs its flags and view with the statements that set its floor. The
        // statements are written out here, so a change to what the screen reads has to be repeated
        // in this table, or the ratio compares different work.
        const std::vector<Mode> modes = {
            {"timed",
             true,
             false,
             false,
             StandingsFrm->TimedStandingsView,
             {"select RDraw, TPos, EFormat from wClassesDet where ProducerID = 1 and Association = "
              "'BENCH' and "
              "Event = 1 and EClass = 'Open' and Round = 1",
              all + " and VTime > 0 order by VTime",
              "select * from wFormats where ProducerID = 1 and Association = 'BENCH' and EFormat = "
              "'4D'"}},
            {"games",
             false,
             true,
             false,
             StandingsFrm->GamesStandingsGrid,
             {all + " order by Place, REC"}},
            {"judged",
             false,
             false,
             true,
             StandingsFrm->JudgedStandingsGrid,
             {all + " order by RTime desc, REC"}},
        };
        std::printf("standings of a %d-entry round: median of %d runs\n", kEntries, timedRuns);
        std::printf("%8s %18s %18s %8s\n", "mode", "refresh+paint ms", "dataset fetch ms", "ratio");
        for (const Mode& m : modes) {
            // Switching the mode stays outside both timings.
            SetMode(m.timed, m.games, m.judged);
            const double refresh = RefreshPainted(m.view);
            const double floor = MedianMs(timedRuns, [&] { FetchAll(m.statements); });
            // A refresh of 30 ms over a fetch of 20 ms prints 1.50. The ratio is only reported; no
            // limit is applied to it here.
            std::printf("%8s %18.2f %18.2f %8.2f\n", m.name, refresh, floor, refresh / floor);
        }
        std::printf(
            "longest event-loop gap under Auto Refresh (all three modes, every 100 ms): %.0f ms\n",
            LongestGapUnderAutoRefresh());

        // Taken down in the reverse order of creation: the form first, then the data module it was
        // created after. The global is cleared so that it does not keep pointing at the deleted
        // form.
        delete StandingsFrm;
        StandingsFrm = nullptr;
        EndDataModule();
    });
}
