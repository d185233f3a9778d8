// Cost of fetching through Dataset against a plain isc_dsql_fetch loop over the same statement.
// Creates a scratch database on the local server, fills a table of 100 000 rows, then times
// both ways several times and prints the medians and their ratio.

#include "bench/BenchProgram.h"

#include <ibase.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Median.h"
#include "platform/db/Dataset.h"
#include "platform/db/NativeHandles.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace platform::db;
using Clock = std::chrono::steady_clock;

// Not const because main overwrites it from the arguments before Fill builds its SQL from it.
int tableRows = 100000;
int timedRuns = 11;
// FetchPlain binds its buffers by position, so the column order here must match its buffers array;
// the Dataset loops go by name.
const char* const kSelect = "SELECT ID, NAME, AMOUNT, BDATE FROM FETCH_BENCH";

// What each loop folds the rows into, so that no read can be optimised away and both loops
// are seen to read the same data.
struct Checksum {
    // The 64-bit sums are needed: IDs 1 to 100 000 already add up to 5 000 050 000, past the range
    // of 32 bits.
    int64_t ids = 0;
    int64_t nameBytes = 0;
    // Ten-thousandths, the raw scaled integer of NUMERIC(18,4): 1.2345 counts as 12345. Integers
    // keep the comparison exact.
    int64_t amountUnits = 0;
    int64_t days = 0;
    bool operator==(const Checksum&) const = default;
};

// An error is a status vector that starts with 1 and has a nonzero code after it. Each
// fb_interpret call turns one part into text and moves p on, returning 0 at the end, so the
// exception carries the whole chain after the name of the failed step.
void Check(const ISC_STATUS* status, const char* what) {
    if (status[0] == 1 && status[1]) {
        char text[512];
        const ISC_STATUS* p = status;
        std::string message;
        while (fb_interpret(text, sizeof text, &p) > 0) message += std::string(text) + "; ";
        throw std::runtime_error(std::string(what) + ": " + message);
    }
}

// Starts its own transaction, prepares, reads and commits on each call, so a timing covers all of
// that and not the fetches alone. It sees only rows committed before.
Checksum FetchPlain(Connection& connection) {
    Connection::Handles& native = connection.Native();
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    static const char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                isc_tpb_rec_version, isc_tpb_wait};
    isc_start_transaction(status, &tr, 1, &native.db, static_cast<unsigned short>(sizeof kTpb),
                          kTpb);
    Check(status, "start");
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &native.db, &stmt);
    Check(status, "allocate");

    // XSQLDA ends in a variable-length array, so the memory is sized for the four columns of
    // kSelect. sqln states that capacity and has to be set before the prepare, which fills in the
    // column descriptions.
    std::vector<char> daMemory(XSQLDA_LENGTH(4));
    auto* da = reinterpret_cast<XSQLDA*>(daMemory.data());
    da->version = SQLDA_VERSION1;
    da->sqln = 4;
    isc_dsql_prepare(status, &tr, &stmt, 0, kSelect, SQL_DIALECT_V6, da);
    Check(status, "prepare");

    int32_t id = 0;
    // A VARCHAR arrives as a two-byte length and then the text without a terminator; 160 bytes
    // hold 40 characters of up to four bytes each.
    char name[2 + 160];
    int64_t amount = 0;
    ISC_DATE date = 0;
    short nulls[4] = {};
    char* buffers[4] = {reinterpret_cast<char*>(&id), name, reinterpret_cast<char*>(&amount),
                        reinterpret_cast<char*>(&date)};
    for (int i = 0; i < 4; ++i) {
        da->sqlvar[i].sqldata = buffers[i];
        da->sqlvar[i].sqlind = &nulls[i];
        // The low bit of the type asks for a NULL indicator, even for the NOT NULL column: 496
        // (SQL_LONG) becomes 497. The rest of the type stays as prepared, so each buffer must fit
        // its column's own type.
        da->sqlvar[i].sqltype = static_cast<short>(da->sqlvar[i].sqltype | 1);
    }

    isc_dsql_execute(status, &tr, &stmt, SQLDA_VERSION1, nullptr);
    Check(status, "execute");
    Checksum sum;
    while (isc_dsql_fetch(status, &stmt, SQLDA_VERSION1, da) == 0) {
        sum.ids += nulls[0] < 0 ? 0 : id;
        if (nulls[1] >= 0) {
            unsigned short length = 0;
            // Copied out because a char array need not be aligned for a short.
            std::memcpy(&length, name, sizeof length);
            sum.nameBytes += length;
        }
        sum.amountUnits += nulls[2] < 0 ? 0 : amount;
        // ISC_DATE counts from 17 November 1858: 2000-01-01 is 51544, and less 40587 gives 10957.
        sum.days +=
            nulls[3] < 0 ? 0 : date - 40587;  // days since 1970-01-01, as Dataset gives them
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
    Check(status, "commit");
    return sum;
}

// Looks the fields up once; the same Field objects then give the current row's values as Next
// moves on. The query is destroyed before TimeMs reads the clock again, so its clean-up is timed
// too, as it is in FetchPlain.
Checksum FetchDataset(Connection& connection) {
    Query q(connection);
    q.SetSQL(kSelect);
    q.Open();
    const Field id = q.FieldByName("ID");
    const Field name = q.FieldByName("NAME");
    const Field amount = q.FieldByName("AMOUNT");
    const Field date = q.FieldByName("BDATE");
    Checksum sum;
    for (q.First(); !q.Eof(); q.Next()) {
        sum.ids += id.AsInteger();
        sum.nameBytes += static_cast<int64_t>(name.AsString().size());
        sum.amountUnits += amount.AsCurrency().Units();
        sum.days += std::chrono::sys_days(date.AsDate()).time_since_epoch().count();
    }
    return sum;
}

// The same, looking every field up by name on every row as screens often do.
Checksum FetchDatasetByName(Connection& connection) {
    Query q(connection);
    q.SetSQL(kSelect);
    q.Open();
    Checksum sum;
    for (q.First(); !q.Eof(); q.Next()) {
        // Four lookups a row, 400 000 for the full table; the difference from FetchDataset is
        // their cost.
        sum.ids += q.FieldByName("ID").AsInteger();
        sum.nameBytes += static_cast<int64_t>(q.FieldByName("NAME").AsString().size());
        sum.amountUnits += q.FieldByName("AMOUNT").AsCurrency().Units();
        sum.days +=
            std::chrono::sys_days(q.FieldByName("BDATE").AsDate()).time_since_epoch().count();
    }
    return sum;
}

// Hands the checksum out through result, so main can compare what the loops read after the timing.
template <class F>
double TimeMs(F&& f, Checksum& result) {
    const auto start = Clock::now();
    result = f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Fill(Connection& connection) {
    connection.ExecuteImmediate(
        "CREATE TABLE FETCH_BENCH (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40),"
        " AMOUNT NUMERIC(18,4), BDATE DATE)");
    // One block inserts all rows inside the server, without a round trip for each. Dates repeat
    // after 5000 rows: row 5001 gets 'Customer name 5001', 6173.7345 and 2000-01-02, like row 1.
    connection.ExecuteImmediate(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(tableRows) +
        ") DO BEGIN INSERT INTO FETCH_BENCH VALUES (:I, 'Customer name ' || :I,"
        " :I * 1.2345, DATEADD(MOD(:I, 5000) DAY TO DATE '2000-01-01')); I = I + 1; END END");
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    TBenchArguments args("bench_dataset_fetch",
                         "Fetching 100 000 rows through Dataset against a plain isc_dsql_fetch "
                         "loop over the same statement.",
                         {{"--rows", "N", "rows of the table (100 000; 2 000 in the short form)"},
                          {"--runs", "N", "timings of each (11; 1 in the short form)"}});
    args.Parse(argc, argv);
    RequireServers("bench_dataset_fetch");
    tableRows = args.Int("--rows", 100000, 2000);
    timedRuns = args.Int("--runs", 11, 1);
    try {
        // The owner's login: the client's may not make the table.
        const ConnectionParams params =
            testsupport::OwnerParams(testsupport::FreshDatabaseParams("bench_fetch"));
        Connection connection(params);
        connection.Open();
        Fill(connection);

        Checksum plainSum, datasetSum, byNameSum;
        FetchPlain(connection);  // warm the server's page cache
        std::vector<double> plain, dataset, byName;
        // The three loops take turns within a run, so a slow spell of the machine tends to touch
        // them all and not just one.
        for (int run = 0; run < timedRuns; ++run) {
            plain.push_back(TimeMs([&] { return FetchPlain(connection); }, plainSum));
            dataset.push_back(TimeMs([&] { return FetchDataset(connection); }, datasetSum));
            byName.push_back(TimeMs([&] { return FetchDatasetByName(connection); }, byNameSum));
        }
        // Each run overwrites the sums, so this compares the last run of each loop. A mismatch
        // ends the program before any time is printed, since the ratios would mean nothing.
        if (!(plainSum == datasetSum) || !(plainSum == byNameSum)) {
            std::fprintf(stderr, "the loops read different data\n");
            return 1;
        }

        // The best times stand beside the medians because they are least disturbed by other load.
        // Ratios are against the plain loop: 120 ms over 100 ms prints 1.200.
        const double p = Median(plain), d = Median(dataset), n = Median(byName);
        const double pMin = *std::min_element(plain.begin(), plain.end());
        const double dMin = *std::min_element(dataset.begin(), dataset.end());
        const double nMin = *std::min_element(byName.begin(), byName.end());
        std::printf("rows: %d, runs: %d                 median (ms)  ratio   best (ms)  ratio\n",
                    tableRows, timedRuns);
        std::printf("plain isc_dsql_fetch loop:         %8.1f            %8.1f\n", p, pMin);
        std::printf("Dataset Open + iterate:            %8.1f   %5.3f    %8.1f   %5.3f\n", d, d / p,
                    dMin, dMin / pMin);
        std::printf("Dataset, FieldByName on every row: %8.1f   %5.3f    %8.1f   %5.3f\n", n, n / p,
                    nMin, nMin / pMin);

        ISC_STATUS_ARRAY status;
        // Reconnecting gives the drop a new attachment, with no statement or transaction of the
        // timed loops on it.
        connection.Close();
        connection.Open();
        isc_drop_database(status, &connection.Native().db);
        // The attachment ends with the database, so connection must not keep its handle.
        connection.Native().db = 0;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
