// A crowd on one database: N viewers, each with its own attachment made as the client makes it
// (the client's login, its settings, wire encryption), each doing what a client showing the live
// screen with standings does: the standings refresh every 10 s, the live comments every 30 s, the
// event tiles' list every 60 s. A producer enters results meanwhile. The scratch database holds a
// show: one round of 2 000 riders and 39 of 50. Prints, per N and per refresh kind, every call's
// p50, p99, worst and errors, and the database server's CPU and memory.
//
// Usage: bench_crowd [--seconds S] [--kinds counted,every-time] [--big-share F]
// [--big-entries E] [--per-process V] [--no-costs | --costs-only] [--short] [--help] N...
//   counted     the client's refresh: the round's change count, then the grid's columns only
//               when it moved
//   every-time  the reference: every refresh reads the sorted rows with every column
// First, unless --no-costs, the server's CPU time per call of each kind, one call at a time.
// --big-entries makes the big round larger (20 000 saturates a server of a few cores): every
// call still ends within its time-out, and the calls cut are counted as errors.
// The viewers run in processes of their own, V of them in each (250 unless --per-process): each
// viewer is a client program of its own, and one process of thousands of attachments would
// measure the client library's own locks instead of the server.
// Needs the local servers (services/start.sh) and as many open files as attachments.

#include "bench/BenchProgram.h"
#include "client/core/DoruModU.h"
#include "client/core/EventSearch.h"
#include "client/core/StandingsStatements.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "tests/support/TestDatabase.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using platform::db::Connection;
using platform::db::ConnectionParams;
using platform::db::Dataset;

constexpr int kBigRound = 1;      // 2 000 riders
constexpr int kSmallRounds = 39;  // rounds 2..40, 50 riders each
constexpr int kSmallEntries = 50;
constexpr auto kStandingsEvery = std::chrono::seconds(10);
constexpr auto kCommentsEvery = std::chrono::seconds(30);
constexpr auto kTilesEvery = std::chrono::seconds(60);

struct Options {
    int seconds = 40;
    double bigShare = 0.5;  // viewers of the big round; the rest spread over the others
    int bigEntries = 2000;  // riders of the big round
    std::vector<std::string> kinds{"counted", "every-time"};
    std::vector<int> crowds;
    bool costs = true;
    bool crowdsToo = true;
    int perProcess = 250;
    int costRepeats = 200;  // calls of the cheap kinds; a quarter of that of the dear ones
};

// ---- the show --------------------------------------------------------------------------------

void LoadShow(const ConnectionParams& owner, int bigEntries) {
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
        std::to_string(bigEntries) + ", " + std::to_string(kSmallEntries) +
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

// When a crowd's viewers join and when they are measured, in steady-clock time, which every
// process of the machine reads alike. Every viewer has attached and shown its first standings
// before the window opens.
struct CrowdTimes {
    Clock::time_point joinStart;
    double joinSpread = 0;  // seconds
    Clock::time_point measureStart;
    Clock::time_point measureEnd;
};

long long Ticks(Clock::time_point at) {
    return static_cast<long long>(at.time_since_epoch().count());
}

Clock::time_point FromTicks(long long ticks) {
    return Clock::time_point(Clock::duration(ticks));
}

struct ViewersResult {
    Tally tally;
    int joined = 0;
};

// One process's viewers: `count` of them, their rounds and moments drawn from `seed`.
ViewersResult RunViewers(const ConnectionParams& client, bool counted, int count, unsigned seed,
                         double bigShare, const CrowdTimes& times) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int k = 0; k < count; ++k) {
        const int round = unit(random) < bigShare
                              ? kBigRound
                              : 2 + static_cast<int>(unit(random) * kSmallRounds) % kSmallRounds;
        viewers.push_back(std::make_unique<Viewer>(client, round, counted));
    }
    // Joining is spread over the join time (about 100 viewers a second in all); in the window,
    // every viewer makes its rounds at a phase of its own, as clients that came at different times.
    std::vector<std::function<void()>> bodies;
    for (int k = 0; k < count; ++k) {
        const double joinAt = unit(random) * times.joinSpread;
        const double phase = unit(random);
        bodies.push_back([&, k, joinAt, phase] {
            Viewer& v = *viewers[static_cast<size_t>(k)];
            std::this_thread::sleep_until(
                times.joinStart + std::chrono::milliseconds(static_cast<int>(joinAt * 1000)));
            const bool joined = v.Join();
            if (joined) v.RefreshStandings();  // what the screen shows on opening, not counted
            const std::vector<double> joining = v.tally.ms[Connect];
            const int joinErrors = v.tally.errors[Connect];
            v.tally = Tally{};
            v.tally.ms[Connect] = joining;
            v.tally.errors[Connect] = joinErrors;
            if (!joined) return;
            v.windowEnd = times.measureEnd;
            const auto at = [&](auto every) {
                return times.measureStart +
                       std::chrono::duration_cast<Clock::duration>(every * phase);
            };
            auto standings = at(kStandingsEvery);
            auto comments = at(kCommentsEvery);
            auto tiles = at(kTilesEvery);
            for (;;) {
                const auto next = std::min({standings, comments, tiles});
                if (next >= times.measureEnd) break;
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
    RunThreads(bodies);
    ViewersResult result;
    for (const auto& v : viewers) {
        result.tally.Merge(v->tally);
        if (v->tally.errors[Connect] == 0) ++result.joined;
    }
    return result;
}

// A viewer process hands its result to the bench as text on its standard output.
void WriteResult(std::FILE* out, const ViewersResult& r) {
    std::fprintf(out, "joined %d\n", r.joined);
    for (int k = 0; k < kCalls; ++k) {
        std::fprintf(out, "call %d %d %d %zu", k, r.tally.errors[k], r.tally.inWindow[k],
                     r.tally.ms[k].size());
        for (double ms : r.tally.ms[k]) std::fprintf(out, " %.3f", ms);
        std::fprintf(out, "\n");
    }
    std::fflush(out);
}

bool ReadResult(std::FILE* in, ViewersResult& r) {
    if (std::fscanf(in, " joined %d", &r.joined) != 1) return false;
    for (int k = 0; k < kCalls; ++k) {
        int call = 0;
        size_t n = 0;
        if (std::fscanf(in, " call %d %d %d %zu", &call, &r.tally.errors[k], &r.tally.inWindow[k],
                        &n) != 4 ||
            call != k)
            return false;
        r.tally.ms[k].resize(n);
        for (double& ms : r.tally.ms[k])
            if (std::fscanf(in, "%lf", &ms) != 1) return false;
    }
    return true;
}

// A process of `count` viewers: this program again, reading its share from its arguments.
struct ViewerProcess {
    pid_t pid = -1;
    std::FILE* output = nullptr;
};

ViewerProcess StartViewers(const std::string& database, const std::string& kind, int count,
                           unsigned seed, double bigShare, const CrowdTimes& times) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe for a viewer process");
    std::vector<std::string> args = {"bench_crowd",
                                     "--viewers",
                                     database,
                                     kind,
                                     std::to_string(count),
                                     std::to_string(seed),
                                     std::to_string(bigShare),
                                     std::to_string(Ticks(times.joinStart)),
                                     std::to_string(times.joinSpread),
                                     std::to_string(Ticks(times.measureStart)),
                                     std::to_string(Ticks(times.measureEnd))};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    ViewerProcess process;
    const int failed =
        posix_spawn(&process.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("a viewer process did not start");
    }
    process.output = fdopen(pipeEnds[0], "r");
    return process;
}

void RunCrowd(const ConnectionParams& publisher, const std::string& database,
              const Options& options, int crowd, const std::string& kind) {
    const bool counted = kind == "counted";
    const int pid = ServerPid();
    const std::string loadBefore = LoadAverage();
    const ServerSample idle = SampleServer(pid);

    CrowdTimes times;
    times.joinStart = Clock::now() + std::chrono::seconds(1);  // the processes start meanwhile
    times.joinSpread = std::max(2.0, crowd / 100.0);
    times.measureStart = times.joinStart +
                         std::chrono::milliseconds(static_cast<int>(times.joinSpread * 1000)) +
                         std::chrono::seconds(3);
    times.measureEnd = times.measureStart + std::chrono::seconds(options.seconds);

    const int processes = std::max(1, (crowd + options.perProcess - 1) / options.perProcess);
    std::vector<ViewerProcess> viewerProcesses;
    for (int k = 0; k < processes; ++k) {
        const int count = crowd / processes + (k < crowd % processes ? 1 : 0);
        const unsigned seed = static_cast<unsigned>(crowd) * 7919u + (counted ? 1u : 0u) +
                              static_cast<unsigned>(k) * 104729u;
        viewerProcesses.push_back(
            StartViewers(database, kind, count, seed, options.bigShare, times));
    }

    // The producer: a result in the big round every 15 s and in one of the small ones every 5 s,
    // with the login that writes results (the client's login only reads them).
    Tally producer;
    std::thread producing([&] {
        // The producer keeps trying to attach, as a producer at work would.
        Connection c(publisher);
        for (int attempt = 0; attempt < 10 && !c.Connected(); ++attempt) {
            try {
                c.Open();
            } catch (const std::exception&) {
                ++producer.errors[Result];
            }
        }
        if (!c.Connected()) return;
        std::mt19937 pick(17);
        int tick = 0;
        for (auto at = times.measureStart + std::chrono::seconds(1); at < times.measureEnd;
             at += std::chrono::seconds(5), ++tick) {
            std::this_thread::sleep_until(at);
            const int round =
                tick % 3 == 0 ? kBigRound : 2 + static_cast<int>(pick() % kSmallRounds);
            const int entries = round == kBigRound ? options.bigEntries : kSmallEntries;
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
    // The server's figures, twice a second, while the crowd runs.
    std::atomic<bool> stop{false};
    double peakRss = idle.rssMb;
    ServerSample atStart, atWindowEnd;
    bool windowSampled = false;
    std::thread sampler([&] {
        std::this_thread::sleep_until(times.measureStart);
        atStart = SampleServer(pid);
        while (!stop) {
            const ServerSample now = SampleServer(pid);
            peakRss = std::max(peakRss, now.rssMb);
            if (!windowSampled && Clock::now() >= times.measureEnd) {
                atWindowEnd = now;
                windowSampled = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });

    Tally all;
    int joined = 0;
    int lost = 0;  // viewer processes that gave no result
    for (ViewerProcess& process : viewerProcesses) {
        ViewersResult result;
        if (process.output && ReadResult(process.output, result)) {
            all.Merge(result.tally);
            joined += result.joined;
        } else {
            ++lost;
        }
        if (process.output) std::fclose(process.output);
        int status = 0;
        waitpid(process.pid, &status, 0);
    }
    producing.join();
    const ServerSample atEnd = SampleServer(pid);
    stop = true;
    sampler.join();
    all.Merge(producer);
    const double measuredSeconds = options.seconds;

    std::printf(
        "\n%d viewers in %d process%s, %s refresh, %d s (load average before %s, after %s)\n",
        crowd, processes, processes == 1 ? "" : "es", kind.c_str(), options.seconds,
        loadBefore.c_str(), LoadAverage().c_str());
    if (lost > 0) std::printf("  %d viewer processes gave no result\n", lost);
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

// A viewer process (--viewers DATABASE KIND COUNT SEED BIG-SHARE JOIN-START JOIN-SPREAD
// MEASURE-START MEASURE-END): its viewers attach to the database as the client does, from the
// installation settings, and its result goes to the standard output.
int ViewersMain(int argc, char** argv) {
    if (argc != 11) {
        std::fprintf(stderr, "viewer process: wrong arguments\n");
        return 2;
    }
    InstallSettings settings = testsupport::Settings();
    settings.dbAlias = argv[2];
    const ConnectionParams client = CorvellaParams(settings);
    CrowdTimes times;
    times.joinStart = FromTicks(std::atoll(argv[7]));
    times.joinSpread = std::atof(argv[8]);
    times.measureStart = FromTicks(std::atoll(argv[9]));
    times.measureEnd = FromTicks(std::atoll(argv[10]));
    const ViewersResult result = RunViewers(
        client, std::string(argv[3]) == "counted", std::atoi(argv[4]),
        static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)), std::atof(argv[6]), times);
    WriteResult(stdout, result);
    return 0;
}

// What each call costs the server, one call at a time on one attachment: the server's CPU time
// per call barely depends on the rest of the machine, unlike the crowd's waiting times.
void MeasureCosts(const ConnectionParams& client, int repeats, int bigEntries) {
    const int pid = ServerPid();
    struct Cost {
        std::string name;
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
        {"change count", repeats, rows(kRoundChangesSql, kBigRound)},
        {"grid columns, " + std::to_string(bigEntries) + " rows", std::max(1, repeats / 4),
         rows(kGamesStandingsSql, kBigRound)},
        {"select *, " + std::to_string(bigEntries) + " rows", std::max(1, repeats / 4),
         rows(all, kBigRound)},
        {"grid columns, 50 rows", repeats, rows(kGamesStandingsSql, 2)},
        {"select *, 50 rows", repeats, rows(all, 2)},
        {"comments (200)", std::max(1, repeats / 4),
         [](Connection& c) {
             Dataset q(c);
             q.SetSQL(
                 "select * from WLIVESTREAMCOMMENTS where PRODID = 1 and EVENT = 1 order by "
                 "COMMENTDATE, REC");
             q.Open();
             ReadAll(q);
         }},
        {"tiles' list", std::max(1, repeats / 4),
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
        std::printf("  %-26s %7d %16.2f %14.2f\n", cost.name.c_str(), cost.calls,
                    (after.cpuSeconds - before.cpuSeconds) * 1000 / cost.calls,
                    wall[wall.size() / 2]);
    }
    c.Close();
    {
        const ServerSample before = SampleServer(pid);
        const auto start = Clock::now();
        const int joins = std::max(1, repeats / 5);
        for (int k = 0; k < joins; ++k) {
            Connection j(client);
            j.Open();
            j.Close();
        }
        const ServerSample after = SampleServer(pid);
        std::printf("  %-26s %7d %16.2f %14.2f\n", "attach and detach", joins,
                    (after.cpuSeconds - before.cpuSeconds) * 1000 / joins, MsSince(start) / joins);
    }
    std::fflush(stdout);
}

Options ParseOptions(int argc, char** argv) {
    TBenchArguments args(
        "bench_crowd [N...]",
        "A crowd of N viewers on one database (200 500 1000 2000 unless given), each doing what "
        "the live screen with standings does, and a producer entering results; per call p50, "
        "p99, worst and errors, and the database server's CPU and memory.",
        {{"--seconds", "S", "measured seconds per crowd (40; 3 in the short form)"},
         {"--kinds", "K,K", "refresh kinds: counted (the client's), every-time (the reference)"},
         {"--big-share", "F", "share of the viewers watching the big round (0.5)"},
         {"--big-entries", "E", "riders of the big round (2000)"},
         {"--per-process", "V", "viewers per process (250; 10 in the short form)"},
         {"--no-costs", "", "without the server's CPU per call"},
         {"--costs-only", "", "only the server's CPU per call"}});
    args.Parse(argc, argv, 0, -1);
    Options o;
    o.seconds = args.Int("--seconds", 40, 3);
    o.bigShare = args.Double("--big-share", 0.5, 0.5);
    o.bigEntries = std::max(1, args.Int("--big-entries", 2000, 2000));
    o.perProcess = std::max(1, args.Int("--per-process", 250, 10));
    o.costRepeats = args.Short() ? 8 : 200;
    o.crowdsToo = !args.Has("--costs-only");
    o.costs = !args.Has("--no-costs");
    if (args.Has("--kinds")) {
        o.kinds.clear();
        std::istringstream list(args.Text("--kinds", ""));
        for (std::string kind; std::getline(list, kind, ',');) {
            if (kind != "counted" && kind != "every-time") args.Refuse("unknown kind " + kind);
            o.kinds.push_back(kind);
        }
    }
    for (std::size_t k = 0; k < args.Positional().size(); ++k) {
        const int crowd = args.PositionalInt(k);
        if (crowd <= 0) args.Refuse("a crowd is a number of viewers above 0");
        o.crowds.push_back(crowd);
    }
    if (o.crowds.empty())
        o.crowds = args.Short() ? std::vector<int>{20} : std::vector<int>{200, 500, 1000, 2000};
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    // One socket per attachment.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    if (argc > 1 && std::string(argv[1]) == "--viewers") {
        try {
            return ViewersMain(argc, argv);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "viewer process failed: %s\n", error.what());
            return 1;
        }
    }
    const Options options = ParseOptions(argc, argv);
    RequireServers("bench_crowd");
    try {
        const ConnectionParams db = testsupport::FreshDatabaseParams("bench_crowd");
        const ConnectionParams owner = testsupport::OwnerParams(db);
        LoadShow(owner, options.bigEntries);
        // Each viewer attaches as the client does, from the installation settings.
        const ConnectionParams client = CorvellaParams(testsupport::SettingsFor(db));
        std::printf(
            "a crowd on one database: a show of one %d-rider round and %d of %d; %.0f%% of the "
            "viewers watch the big round; each viewer: standings every 10 s, comments every 30 s, "
            "tiles every 60 s; a result every 5 s (every third in the big round)\n",
            options.bigEntries, kSmallRounds, kSmallEntries, options.bigShare * 100);
        if (options.costs) MeasureCosts(client, options.costRepeats, options.bigEntries);
        for (int crowd : options.crowdsToo ? options.crowds : std::vector<int>{})
            for (const std::string& kind : options.kinds)
                RunCrowd(owner, db.database, options, crowd, kind);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
