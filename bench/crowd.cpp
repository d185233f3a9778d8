// A crowd on one database: N viewers, each with its own attachment made as the client makes it
// (the client's login, its settings, wire encryption), each doing what a client showing the live
// screen with standings does: the standings refresh every 10 s, the live comments every 30 s, the
// event tiles' list every 60 s. A producer enters results meanwhile. The scratch database holds a
// show: one round of 2 000 riders and 39 of 50. Prints, per N and per refresh kind, every call's
// p50, p99, worst and errors, and the database server's CPU and memory.
//
// Usage: bench_crowd [--seconds S] [--kinds counted,every-time] [--big-share F] [--no-costs |
// --costs-only] N...
//   counted     the client's refresh: the round's change count, then the grid's columns only
//               when it moved
//   every-time  the reference: every refresh reads the sorted rows with every column
// First, unless --no-costs, the server's CPU time per call of each kind, one call at a time.
// Needs the local servers (services/start.sh) and as many open files as attachments.

#include "client/core/DoruModU.h"
#include "client/core/EventSearch.h"
#include "client/core/StandingsStatements.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "tests/support/TestDatabase.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using platform::db::Connection;
using platform::db::ConnectionParams;
using platform::db::Dataset;

constexpr int kBigRound = 1;      // 2 000 riders
constexpr int kSmallRounds = 39;  // rounds 2..40, 50 riders each
constexpr int kBigEntries = 2000;
constexpr int kSmallEntries = 50;
constexpr auto kStandingsEvery = std::chrono::seconds(10);
constexpr auto kCommentsEvery = std::chrono::seconds(30);
constexpr auto kTilesEvery = std::chrono::seconds(60);

struct Options {
    int seconds = 40;
    double bigShare = 0.5;  // viewers of the 2 000-rider round; the rest spread over the others
    std::vector<std::string> kinds{"counted", "every-time"};
    std::vector<int> crowds;
    bool costs = true;
    bool crowdsToo = true;
};

// ---- the show --------------------------------------------------------------------------------

void LoadShow(const ConnectionParams& owner) {
    Connection c(owner);
    c.Open();
    c.ExecuteImmediate(
        "insert into wEvents (ProducerID, Association, Event, EName, BDate, EDate, Broadcast) "
        "values (1, 'CROWD', 1, 'Crowd show', current_date, current_date + 1, true)");
    c.ExecuteImmediate(
        "insert into wClasses (ProducerID, Association, Event, EClass, EOrder, Race) values (1, "
        "'CROWD', 1, 'Open', 1, true)");
    c.ExecuteImmediate(
        "execute block as declare r integer = 1; declare i integer; declare n integer; begin "
        "while (r <= " +
        std::to_string(1 + kSmallRounds) +
        ") do begin insert into wClassesDet (ProducerID, Association, Event, EClass, Round, RName, "
        "EFormat) values (1, 'CROWD', 1, 'Open', :r, 'Go ' || :r, '4D'); n = iif(r = 1, " +
        std::to_string(kBigEntries) + ", " + std::to_string(kSmallEntries) +
        "); i = 0; while (i < n) do begin insert into wRiders (ProducerID, Association, Event, "
        "EClass, Round, RName, Horse, Rank, Place, Seed, Wins, Losses, GTies, RF, RA, RTime, "
        "VTime) values (1, 'CROWD', 1, 'Open', :r, 'Rider ' || :r || '-' || :i, 'Horse ' || :i, "
        "'A', :i + 1, mod(:i, 50), mod(:i, 7), mod(:i, 5), mod(:i, 3), mod(:i, 11), mod(:i, 13), "
        "15 + :i / 1000.0, 15 + :i / 1000.0); i = i + 1; end r = r + 1; end end");
    c.ExecuteImmediate(
        "insert into wFormats (ProducerID, Association, EFormat, D1, D2, D3, D4, D1T, D2T, D3T) "
        "values (1, 'CROWD', '4D', 1, 1, 1, 1, 0.5, 1.0, 1.5)");
    c.ExecuteImmediate(
        "execute block as declare i integer = 0; begin while (i < 200) do begin insert into "
        "WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME) values (1, "
        "1, 'Comment ' || :i, current_timestamp, 1, 'viewer'); i = i + 1; end end");
}

// ---- what one viewer does ---------------------------------------------------------------------

enum Call { Connect, Standings, RowsRead, Comments, Tiles, Result, kCalls };
constexpr const char* kCallNames[kCalls] = {"connect",  "standings", " of which rows read",
                                            "comments", "tiles",     "result entered"};

struct Tally {
    std::vector<double> ms[kCalls];
    int errors[kCalls] = {};
    int inWindow[kCalls] = {};  // calls that ended before the measuring window closed
    void Merge(const Tally& other) {
        for (int k = 0; k < kCalls; ++k) {
            ms[k].insert(ms[k].end(), other.ms[k].begin(), other.ms[k].end());
            errors[k] += other.errors[k];
            inWindow[k] += other.inWindow[k];
        }
    }
};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BindRound(Dataset& q, int round) {
    q.ParamByName("ProducerID").SetInteger(1);
    q.ParamByName("Association").SetString("CROWD");
    q.ParamByName("Event").SetInteger(1);
    q.ParamByName("EClass").SetString("Open");
    q.ParamByName("ERound").SetInteger(round);
}

// Reads every row and every field, as a grid painting all of them would.
void ReadAll(Dataset& q) {
    const int fields = q.FieldCount();
    for (q.First(); !q.Eof(); q.Next())
        for (int f = 0; f < fields; ++f) (void)q.FieldAt(f).AsString();
}

class Viewer {
public:
    Viewer(ConnectionParams params, int round, bool counted)
        : connection_(std::move(params)), round_(round), counted_(counted) {}

    Tally tally;
    Clock::time_point windowEnd = Clock::time_point::max();

    bool Join() {
        return Timed(Connect, [this] { connection_.Open(); });
    }
    // The refresh as the screen makes it: the count first, the rows only when it moved.
    void RefreshStandings() {
        Timed(Standings, [this] {
            if (counted_) {
                Dataset count(connection_);
                count.SetSQL(kRoundChangesSql);
                BindRound(count, round_);
                count.Open();
                const int64_t changes = count.FieldAt(0).AsLargeInt();
                if (changes == seen_) return;
                ReadRows(kGamesStandingsSql);
                seen_ = changes;
            } else {
                ReadRows(std::string("select * from wRiders") + kStandingsRoundCondition +
                         " order by Place, REC");
            }
        });
    }
    void ReadComments() {
        Timed(Comments, [this] {
            Dataset q(connection_);
            q.SetSQL(
                "select * from WLIVESTREAMCOMMENTS where PRODID = :prod and EVENT = :event order "
                "by COMMENTDATE, REC");
            q.ParamByName("prod").SetInteger(1);
            q.ParamByName("event").SetInteger(1);
            q.Open();
            ReadAll(q);
        });
    }
    void FetchTiles() {
        Timed(Tiles, [this] {
            const EventSearchStatement search = BuildEventSearch({});
            Dataset q(connection_);
            q.SetSQL(search.sql);
            for (const auto& [name, value] : search.params) q.ParamByName(name).SetValue(value);
            q.Open();
            ReadAll(q);
        });
    }
    void Leave() { connection_.Close(); }

private:
    void ReadRows(const std::string& sql) {
        const auto start = Clock::now();
        Dataset rows(connection_);
        rows.SetSQL(sql);
        BindRound(rows, round_);
        rows.Open();
        ReadAll(rows);
        tally.ms[RowsRead].push_back(MsSince(start));
    }
    bool Timed(Call call, const std::function<void()>& run) {
        const auto start = Clock::now();
        try {
            run();
            tally.ms[call].push_back(MsSince(start));
            if (Clock::now() <= windowEnd) ++tally.inWindow[call];
            return true;
        } catch (const std::exception&) {
            ++tally.errors[call];
            return false;
        }
    }

    Connection connection_;
    int round_;
    bool counted_;
    int64_t seen_ = -1;
};

// ---- the database server from outside -------------------------------------------------------

struct ServerSample {
    double cpuSeconds = 0;
    double rssMb = 0;
};

ServerSample SampleServer(int pid) {
    ServerSample s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int k = 3; k <= 15 && rest >> field; ++k) {
            if (k == 14) utime = std::atof(field.c_str());
            if (k == 15) stime = std::atof(field.c_str());
        }
        s.cpuSeconds = (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) s.rssMb = std::atof(line.c_str() + 6) / 1024.0;
    return s;
}

int ServerPid() {
    std::ifstream file(testsupport::RunDir() + "/firebird.pid");
    int pid = 0;
    file >> pid;
    return pid;
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five;
    file >> one >> five;
    return one + " " + five;
}

// The measuring starts a second after the last viewer attached and read its first standings.
class StartLine {
public:
    StartLine(int expected, std::chrono::seconds window) : expected_(expected), window_(window) {}
    void Arrive() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (++arrived_ == expected_) {
            start_ = Clock::now() + std::chrono::seconds(1);
            set_ = true;
            changed_.notify_all();
        }
    }
    // The window's start and end, once every viewer arrived.
    std::pair<Clock::time_point, Clock::time_point> Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return set_; });
        return {start_, start_ + window_};
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int expected_;
    int arrived_ = 0;
    bool set_ = false;
    Clock::time_point start_;
    std::chrono::seconds window_;
};

// ---- one crowd --------------------------------------------------------------------------------

// Threads of a small stack: a crowd of them is only waiting on sockets.
void RunThreads(std::vector<std::function<void()>>& bodies) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    std::vector<pthread_t> threads(bodies.size());
    size_t started = 0;
    for (; started < bodies.size(); ++started) {
        auto trampoline = [](void* body) -> void* {
            (*static_cast<std::function<void()>*>(body))();
            return nullptr;
        };
        if (pthread_create(&threads[started], &attr, trampoline, &bodies[started]) != 0) break;
    }
    pthread_attr_destroy(&attr);
    if (started < bodies.size()) std::fprintf(stderr, "only %zu threads started\n", started);
    for (size_t k = 0; k < started; ++k) pthread_join(threads[k], nullptr);
}

void PrintRow(const char* name, std::vector<double> ms, int errors) {
    if (ms.empty() && errors == 0) return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
    };
    std::printf("  %-20s %7zu %9.1f %9.1f %9.1f %7d\n", name, ms.size(), at(0.5), at(0.99),
                ms.empty() ? 0.0 : ms.back(), errors);
}

void RunCrowd(const ConnectionParams& client, const ConnectionParams& publisher,
              const Options& options, int crowd, const std::string& kind) {
    const bool counted = kind == "counted";
    const int pid = ServerPid();
    const std::string loadBefore = LoadAverage();
    const ServerSample idle = SampleServer(pid);

    std::mt19937 random(static_cast<unsigned>(crowd) * 7919u + (counted ? 1 : 0));
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int k = 0; k < crowd; ++k) {
        const int round = unit(random) < options.bigShare
                              ? kBigRound
                              : 2 + static_cast<int>(unit(random) * kSmallRounds) % kSmallRounds;
        viewers.push_back(std::make_unique<Viewer>(client, round, counted));
    }

    // Joining is spread over a few seconds (about 100 a second); once all are in, every viewer
    // starts its rounds at a phase of its own, as clients that came at different times.
    const auto joinStart = Clock::now();
    const double joinSpread = std::max(2.0, crowd / 100.0);
    StartLine startLine(crowd, std::chrono::seconds(options.seconds));
    std::atomic<bool> stop{false};
    double peakRss = idle.rssMb;
    ServerSample atStart, atWindowEnd;
    bool windowSampled = false;

    std::vector<std::function<void()>> bodies;
    for (int k = 0; k < crowd; ++k) {
        const double joinAt = unit(random) * joinSpread;
        const double phase = unit(random);
        bodies.push_back([&, k, joinAt, phase] {
            Viewer& v = *viewers[static_cast<size_t>(k)];
            std::this_thread::sleep_until(
                joinStart + std::chrono::milliseconds(static_cast<int>(joinAt * 1000)));
            const bool joined = v.Join();
            if (joined) v.RefreshStandings();  // what the screen shows on opening, not counted
            const std::vector<double> joining = v.tally.ms[Connect];
            const int joinErrors = v.tally.errors[Connect];
            v.tally = Tally{};
            v.tally.ms[Connect] = joining;
            v.tally.errors[Connect] = joinErrors;
            startLine.Arrive();
            const auto [measureStart, measureEnd] = startLine.Wait();
            if (!joined) return;
            v.windowEnd = measureEnd;
            auto standings =
                measureStart + std::chrono::duration_cast<Clock::duration>(kStandingsEvery * phase);
            auto comments =
                measureStart + std::chrono::duration_cast<Clock::duration>(kCommentsEvery * phase);
            auto tiles =
                measureStart + std::chrono::duration_cast<Clock::duration>(kTilesEvery * phase);
            while (!stop) {
                const auto next = std::min({standings, comments, tiles});
                if (next >= measureEnd) break;
                std::this_thread::sleep_until(next);
                if (next == standings) {
                    v.RefreshStandings();
                    standings += kStandingsEvery;
                } else if (next == comments) {
                    v.ReadComments();
                    comments += kCommentsEvery;
                } else {
                    v.FetchTiles();
                    tiles += kTilesEvery;
                }
            }
            v.Leave();
        });
    }
    // The producer: a result in the big round every 15 s and in one of the small ones every 5 s,
    // with the login that writes results (the client's login only reads them).
    Tally producer;
    bodies.push_back([&] {
        // The producer keeps trying to attach, as a producer at work would.
        Connection c(publisher);
        for (int attempt = 0; attempt < 10 && !c.Connected(); ++attempt) {
            try {
                c.Open();
            } catch (const std::exception&) {
                ++producer.errors[Result];
            }
        }
        const auto [measureStart, measureEnd] = startLine.Wait();
        if (!c.Connected()) return;
        std::mt19937 pick(17);
        int tick = 0;
        for (auto at = measureStart + std::chrono::seconds(1); at < measureEnd;
             at += std::chrono::seconds(5), ++tick) {
            std::this_thread::sleep_until(at);
            const int round =
                tick % 3 == 0 ? kBigRound : 2 + static_cast<int>(pick() % kSmallRounds);
            const int entries = round == kBigRound ? kBigEntries : kSmallEntries;
            const auto start = Clock::now();
            try {
                c.ExecuteImmediate(
                    "update wRiders set Place = " + std::to_string(pick() % entries + 1) +
                    ", RTime = RTime + 0.001, VTime = VTime + 0.001 where "
                    "ProducerID = 1 and Association = 'CROWD' and Event = 1 and "
                    "EClass = 'Open' and Round = " +
                    std::to_string(round) + " and RName = 'Rider " + std::to_string(round) + "-" +
                    std::to_string(pick() % entries) + "'");
                producer.ms[Result].push_back(MsSince(start));
            } catch (const std::exception&) {
                ++producer.errors[Result];
            }
        }
        c.Close();
    });
    // The server's figures, once a second, on this thread while the crowd runs.
    std::thread sampler([&] {
        const auto [measureStart, measureEnd] = startLine.Wait();
        std::this_thread::sleep_until(measureStart);
        atStart = SampleServer(pid);
        while (!stop) {
            const ServerSample now = SampleServer(pid);
            peakRss = std::max(peakRss, now.rssMb);
            if (!windowSampled && Clock::now() >= measureEnd) {
                atWindowEnd = now;
                windowSampled = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    RunThreads(bodies);
    const ServerSample atEnd = SampleServer(pid);
    stop = true;
    sampler.join();
    const double measuredSeconds = options.seconds;

    Tally all;
    int joined = 0;
    for (const auto& v : viewers) {
        all.Merge(v->tally);
        if (v->tally.errors[Connect] == 0) ++joined;
    }
    all.Merge(producer);
    std::printf("\n%d viewers, %s refresh, %d s (load average before %s, after %s)\n", crowd,
                kind.c_str(), options.seconds, loadBefore.c_str(), LoadAverage().c_str());
    std::printf("  %-20s %7s %9s %9s %9s %7s\n", "call", "calls", "p50 ms", "p99 ms", "worst ms",
                "errors");
    for (int k = 0; k < kCalls; ++k) PrintRow(kCallNames[k], all.ms[k], all.errors[k]);
    const double asked = joined / 10.0;
    std::printf("  standings: %.1f refreshes/s asked, %.1f done; %d of %d viewers attached\n",
                asked, all.inWindow[Standings] / measuredSeconds, joined, crowd);
    const double cpu =
        ((windowSampled ? atWindowEnd : atEnd).cpuSeconds - atStart.cpuSeconds) / measuredSeconds;
    std::printf(
        "  server: %.2f cores busy; resident %.0f MB idle, %.0f MB at most (%.2f MB per "
        "attachment)\n",
        cpu, idle.rssMb, peakRss, crowd > 0 ? (peakRss - idle.rssMb) / crowd : 0.0);
    std::fflush(stdout);
}

// What each call costs the server, one call at a time on one attachment: the server's CPU time
// per call barely depends on the rest of the machine, unlike the crowd's waiting times.
void MeasureCosts(const ConnectionParams& client) {
    const int pid = ServerPid();
    constexpr int kRepeats = 200;
    struct Cost {
        const char* name;
        int calls;
        std::function<void(Connection&)> run;
    };
    const auto rows = [](const std::string& sql, int round) {
        return [sql, round](Connection& c) {
            Dataset q(c);
            q.SetSQL(sql);
            BindRound(q, round);
            q.Open();
            ReadAll(q);
        };
    };
    const std::string all =
        std::string("select * from wRiders") + kStandingsRoundCondition + " order by Place, REC";
    const std::vector<Cost> costs = {
        {"change count", kRepeats, rows(kRoundChangesSql, kBigRound)},
        {"grid columns, 2000 rows", kRepeats / 4, rows(kGamesStandingsSql, kBigRound)},
        {"select *, 2000 rows", kRepeats / 4, rows(all, kBigRound)},
        {"grid columns, 50 rows", kRepeats, rows(kGamesStandingsSql, 2)},
        {"select *, 50 rows", kRepeats, rows(all, 2)},
        {"comments (200)", kRepeats / 4,
         [](Connection& c) {
             Dataset q(c);
             q.SetSQL(
                 "select * from WLIVESTREAMCOMMENTS where PRODID = 1 and EVENT = 1 order by "
                 "COMMENTDATE, REC");
             q.Open();
             ReadAll(q);
         }},
        {"tiles' list", kRepeats / 4,
         [](Connection& c) {
             const EventSearchStatement search = BuildEventSearch({});
             Dataset q(c);
             q.SetSQL(search.sql);
             for (const auto& [name, value] : search.params) q.ParamByName(name).SetValue(value);
             q.Open();
             ReadAll(q);
         }},
    };
    std::printf("\nserver CPU per call, one call at a time (load average %s)\n",
                LoadAverage().c_str());
    std::printf("  %-26s %7s %16s %14s\n", "call", "calls", "server CPU ms", "p50 wall ms");
    Connection c(client);
    c.Open();
    for (const Cost& cost : costs) {
        cost.run(c);  // prepared once: the server's caches are warm
        std::vector<double> wall;
        const ServerSample before = SampleServer(pid);
        for (int k = 0; k < cost.calls; ++k) {
            const auto start = Clock::now();
            cost.run(c);
            wall.push_back(MsSince(start));
        }
        const ServerSample after = SampleServer(pid);
        std::sort(wall.begin(), wall.end());
        std::printf("  %-26s %7d %16.2f %14.2f\n", cost.name, cost.calls,
                    (after.cpuSeconds - before.cpuSeconds) * 1000 / cost.calls,
                    wall[wall.size() / 2]);
    }
    c.Close();
    {
        const ServerSample before = SampleServer(pid);
        const auto start = Clock::now();
        constexpr int kJoins = 40;
        for (int k = 0; k < kJoins; ++k) {
            Connection j(client);
            j.Open();
            j.Close();
        }
        const ServerSample after = SampleServer(pid);
        std::printf("  %-26s %7d %16.2f %14.2f\n", "attach and detach", kJoins,
                    (after.cpuSeconds - before.cpuSeconds) * 1000 / kJoins,
                    MsSince(start) / kJoins);
    }
    std::fflush(stdout);
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--seconds" && k + 1 < argc) {
            o.seconds = std::atoi(argv[++k]);
        } else if (a == "--big-share" && k + 1 < argc) {
            o.bigShare = std::atof(argv[++k]);
        } else if (a == "--costs-only") {
            o.crowdsToo = false;
        } else if (a == "--no-costs") {
            o.costs = false;
        } else if (a == "--kinds" && k + 1 < argc) {
            o.kinds.clear();
            std::istringstream list(argv[++k]);
            for (std::string kind; std::getline(list, kind, ',');) o.kinds.push_back(kind);
        } else {
            o.crowds.push_back(std::atoi(a.c_str()));
        }
    }
    if (o.crowds.empty()) o.crowds = {200, 500, 1000, 2000};
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    try {
        // One socket per attachment.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);

        const ConnectionParams db = testsupport::FreshDatabaseParams("bench_crowd");
        const ConnectionParams owner = testsupport::OwnerParams(db);
        LoadShow(owner);
        // Each viewer attaches as the client does, from the installation settings.
        const ConnectionParams client = CorvellaParams(testsupport::SettingsFor(db));
        std::printf(
            "a crowd on one database: a show of one %d-rider round and %d of %d; %.0f%% of the "
            "viewers watch the big round; each viewer: standings every 10 s, comments every 30 s, "
            "tiles every 60 s; a result every 5 s (every third in the big round)\n",
            kBigEntries, kSmallRounds, kSmallEntries, options.bigShare * 100);
        if (options.costs) MeasureCosts(client);
        for (int crowd : options.crowdsToo ? options.crowds : std::vector<int>{})
            for (const std::string& kind : options.kinds)
                RunCrowd(client, owner, options, crowd, kind);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
