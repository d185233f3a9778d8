// The event search over many events: time per search with and without the search indexes, and
// how it grows from 10 000 to 100 000 events. Each search matches about 1 % of the events
// (about 1 000 of 100 000). Then the fetch of a search that finds every one of 1 000 and of
// 10 000 events that carry a picture and memos, with the search's columns against every column
// (target: 10 000 in at most 0.2 s, growing no more than linearly). Creates scratch databases on
// the local server.

#include "bench/BenchProgram.h"
#include "bench/Median.h"
#include "client/core/EventSearch.h"
#include "platform/db/Dataset.h"
#include "tests/support/TestDatabase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace platform::db;
using Clock = std::chrono::steady_clock;

int timedRuns = 7;

// The indexes under test, as db/schema.sql declares them (so a fresh database has them).
const char* const kCreateIndexes[] = {
    "CREATE INDEX IX_WEVENTS_UCITY ON wEvents COMPUTED BY (UPPER(City))",
    "CREATE INDEX IX_WEVENTS_CATEGORY ON wEvents (ECategory, EType)",
};
const char* const kDropIndexes[] = {"DROP INDEX IX_WEVENTS_UCITY",
                                    "DROP INDEX IX_WEVENTS_CATEGORY"};

// Rows first..last-1: 100 cities, 10 categories of 10 types, 50 associations, two years of
// dates; every event scheduled and outside tournaments, so only the profile narrows the result.
void AddEvents(Connection& connection, int first, int last) {
    connection.ExecuteImmediate(
        "execute block as declare i integer = " + std::to_string(first) + "; begin while (i < " +
        std::to_string(last) +
        ") do begin "
        "insert into wEvents (ProducerID, Association, Event, EName, EType, ECategory, Address, "
        "City, State, "
        "BDate, Schedule) values (10 + :i / 1000, 'A' || mod(:i, 50), :i, 'Event ' || :i || ' "
        "word' || mod(:i, 100), "
        "'Type' || mod(:i, 100), 'Cat' || mod(:i, 10), 'Street ' || :i, 'City' || mod(:i, 100), "
        "'S' || mod(:i, 20), current_date - mod(:i, 700), true); "
        "i = i + 1; end end");
}

struct Search {
    const char* name;
    EventSearchInputs inputs;
};

const Search kSearches[] = {
    {"city (any case)", {.useLocation = true, .city = "city42"}},
    {"category and type", {.useCategory = true, .category = "Cat2", .type = "Type42"}},
    {"name text", {.lookupText = "WORD42"}},
};

// Median milliseconds of one search, and the rows it found.
double TimeSearch(Connection& connection, const EventSearchInputs& inputs, int& rows) {
    const EventSearchStatement statement = BuildEventSearch(inputs);
    std::vector<double> times;
    for (int run = 0; run < timedRuns; ++run) {
        Dataset events(connection, "wEvents");
        const auto start = Clock::now();
        events.SetSQL(statement.sql);
        for (const auto& [name, value] : statement.params) events.ParamByName(name).SetValue(value);
        events.Open();
        events.First();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        rows = events.RecordCount();
    }
    return Median(times);
}

void Measure(Connection& connection, int events) {
    for (const Search& search : kSearches) {
        int rowsPlain = 0;
        int rowsIndexed = 0;
        for (const char* sql : kDropIndexes) connection.ExecuteImmediate(sql);
        const double plain = TimeSearch(connection, search.inputs, rowsPlain);
        for (const char* sql : kCreateIndexes) connection.ExecuteImmediate(sql);
        const double indexed = TimeSearch(connection, search.inputs, rowsIndexed);
        std::printf("%7d events  %-18s  %5d rows  no indexes %8.2f ms   with indexes %8.2f ms\n",
                    events, search.name, rowsPlain, plain, indexed);
        if (rowsPlain != rowsIndexed)
            std::printf("  (row counts differ: %d vs %d)\n", rowsPlain, rowsIndexed);
    }
}

// Events first..last-1 as an event producer fills them in: a 20 kB picture and four memos each.
void AddFullEvents(Connection& connection, int first, int last) {
    connection.ExecuteImmediate("execute block as declare i integer = " + std::to_string(first) +
                                "; declare j integer = 0; declare pic blob sub_type binary = ''; "
                                "declare memo blob sub_type text; begin "
                                "while (j < 4) do begin pic = pic || cast(lpad('', 5000, 'p') as "
                                "blob sub_type binary); j = j + 1; end "
                                "memo = lpad('', 2000, 'm'); "
                                "while (i < " +
                                std::to_string(last) +
                                ") do begin "
                                "insert into wEvents (ProducerID, Association, Event, EName, "
                                "EType, ECategory, Memo, Address, City, State, "
                                "BDate, BTIME, BANNER_URL, BANNER, DISCLAIMER, PWText, Rules, "
                                "Schedule) values (10 + :i / 1000, 'A' || "
                                "mod(:i, 50), :i, 'Event ' || :i, 'Type', 'Cat', :memo, 'Street ' "
                                "|| :i, 'City', 'ST', current_date - "
                                "mod(:i, 700), current_time, 'https://example.test/' || :i || "
                                "'.jpg', :pic, :memo, :memo, :memo, true); "
                                "i = i + 1; end end");
}

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Median milliseconds of the empty profile's search (every event found) with the given column
// list, and the median of this process's CPU milliseconds in it (the server's are not counted).
double TimeFetch(Connection& connection, const std::string& columns, int& rows, double& cpu) {
    EventSearchStatement statement = BuildEventSearch({});
    const std::size_t from = statement.sql.find(" from wEvents");
    statement.sql = "select " + columns + statement.sql.substr(from);
    std::vector<double> times;
    std::vector<double> cpus;
    for (int run = 0; run < timedRuns; ++run) {
        Dataset events(connection, "wEvents");
        const auto start = Clock::now();
        const double cpuStart = CpuMs();
        events.SetSQL(statement.sql);
        for (const auto& [name, value] : statement.params) events.ParamByName(name).SetValue(value);
        events.Open();
        events.First();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpus.push_back(CpuMs() - cpuStart);
        rows = events.RecordCount();
    }
    cpu = Median(cpus);
    return Median(times);
}

bool skipEveryColumn = false;

void MeasureFetch(Connection& connection, int events) {
    const std::string& sql = BuildEventSearch({}).sql;
    const std::string searchColumns = sql.substr(7, sql.find(" from wEvents") - 7);
    int rowsAll = 0;
    int rowsSearch = 0;
    double cpuAll = 0;
    double cpuSearch = 0;
    const double all = skipEveryColumn ? 0 : TimeFetch(connection, "*", rowsAll, cpuAll);
    const double search = TimeFetch(connection, searchColumns, rowsSearch, cpuSearch);
    std::printf(
        "%7d events found   every column %9.2f ms (client CPU %8.2f ms)   the search's columns "
        "%8.2f ms "
        "(client CPU %7.2f ms)  (%d / %d rows)\n",
        events, all, cpuAll, search, cpuSearch, rowsAll, rowsSearch);
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    TBenchArguments args(
        "bench_event_search",
        "The event search over 10 000 and 100 000 events with and without the search indexes, "
        "then the fetch of a search that finds every one of 1 000 and 10 000 full events.",
        {{"--fetch-only", "", "only the fetch of every found event"},
         {"--no-every-column", "", "without the slow every-column fetch beside it"},
         {"--runs", "N", "timings of each (7; 1 in the short form)"}});
    args.Parse(argc, argv);
    RequireServers("bench_event_search");
    const bool fetchOnly = args.Has("--fetch-only");
    skipEveryColumn = args.Has("--no-every-column");
    timedRuns = args.Int("--runs", 7, 1);
    const int fewer = args.Short() ? 500 : 10000, more = args.Short() ? 1000 : 100000;
    const int fewFound = args.Short() ? 100 : 1000, manyFound = args.Short() ? 200 : 10000;
    try {
        // The owner's login: the client's may not drop and create the indexes.
        if (!fetchOnly) {
            const ConnectionParams params =
                testsupport::OwnerParams(testsupport::FreshDatabaseParams("bench_search"));
            Connection connection(params);
            connection.Open();
            std::printf(
                "event search, median of %d runs each (statement prepared and all rows fetched)\n",
                timedRuns);
            AddEvents(connection, 0, fewer);
            Measure(connection, fewer);
            AddEvents(connection, fewer, more);
            Measure(connection, more);
        }

        // Filled with the owner's login, read with the client's, as the program reads.
        const ConnectionParams fullParams = testsupport::FreshDatabaseParams("bench_search_fetch");
        Connection owner(testsupport::OwnerParams(fullParams));
        owner.Open();
        Connection full(fullParams);
        full.Open();
        std::printf("the search's fetch when every event is found, median of %d runs\n", timedRuns);
        AddFullEvents(owner, 0, fewFound);
        MeasureFetch(full, fewFound);
        AddFullEvents(owner, fewFound, manyFound);
        MeasureFetch(full, manyFound);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_event_search: %s\n", e.what());
        return 1;
    }
}
