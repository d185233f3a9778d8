// The ledger and the open-lines screen on a busy account: showing each screen (its statements,
// the grids filled and painted) against the same statements run through a dataset with every row
// fetched, first without and then with indexes on wJournal (CustID, Invoice) and
// wInvoices (CustID). Target: a screen at most 1.5 times its statements. Creates a scratch
// database on the local server, filled with the owner's login and read with the client's.

#include "bench/BenchProgram.h"
#include "bench/ClientBench.h"
#include "bench/Median.h"
#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/TimingLog.h"
#include "client/screens/billing/LedgerFrmU.h"
#include "client/screens/billing/UnpaidInvoiceFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/os/PasswordHash.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/FormRegistry.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/client/TempUserFolders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
int timedRuns = 7;
// Account 900, ledger@: 1 000 paid invoices of 4 lines, 50 events with 20 open lines each.
// Account 901, open@: one event with 5 000 open lines.
constexpr int kOpenEvent = 100;

// Fill stores the hash of this password for both accounts and SignIn presents the plain text, so
// the two have to use the same constant.
constexpr const char* kBenchPassword = "bench";

// Hashed on the first call and kept, so the two accounts share one hash and the cost is paid once.
const std::string& PasswordHash() {
    static const std::string hash = platform::os::HashPassword(kBenchPassword);
    return hash;
}

// The client signed in to the account, as the screens read it: its rows through the views.
void SignIn(const char* email) {
    AppObj->Email = email;
    AppObj->UPassword = kBenchPassword;
    // Throwing here keeps a screen from being timed without the account it is meant to show.
    if (!AppObj->SignIn()) throw std::runtime_error(std::string("bench sign-in failed: ") + email);
}

// Gives each account 5 000 journal lines: account 900 gets 1 000 invoices of 4 lines plus 1 000
// open lines, account 901 gets 5 000 open lines. The customer numbers, the association and event
// 100 appear again as literals in the statement lists below, so a change here must be made there
// too.
void Fill(platform::db::Connection& c) {
    c.ExecuteImmediate(
        "insert into wNames (CustID, EMail, UPassword, RName) values (900, 'ledger@bench.test', "
        "'" +
        PasswordHash() + "', 'Ledger Bench')");
    c.ExecuteImmediate(
        "insert into wNames (CustID, EMail, UPassword, RName) values (901, 'open@bench.test', "
        "'" +
        PasswordHash() + "', 'Open Bench')");
    // Events 1 to 50 carry the lines of account 900 and event 100 those of account 901. The others
    // stay without lines.
    c.ExecuteImmediate(
        "execute block as declare e integer = 1; begin while (e <= 100) do begin "
        "insert into wEvents (ProducerID, Association, Event, EName, HorsesOn) values (1, 'BENCH', "
        ":e, "
        "'Bench Event ' || :e, true); e = e + 1; end end");
    // Three lines credit 10 each and the fourth debits 30, which agrees with the invoice's charges
    // of 30, payment of 30 and balance of 0. mod(i, 50) + 1 spreads the invoices over events 1 to
    // 50, 20 on each: invoice 1 goes to event 2 and invoice 50 to event 1. Each invoice is dated
    // one day before the previous one, so the sort by date has no ties.
    c.ExecuteImmediate(
        "execute block as declare i integer = 1; declare l integer; begin while (i <= 1000) do "
        "begin "
        "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, IMEMO, CHARGES, "
        "PAYMENT, "
        "BALANCE, PAID, IDATE) values (:i, 1, 'BENCH', mod(:i, 50) + 1, 900, 'Invoice ' || :i, 30, "
        "30, 0, "
        "false, dateadd(-:i day to current_date)); l = 0; while (l < 4) do begin "
        "insert into wJournal (CustID, ProducerID, Association, Event, Invoice, EOrder, RName, "
        "Memo, Credit, Debit) "
        "values (900, 1, 'BENCH', mod(:i, 50) + 1, :i, :l, 'Rider', 'Line', iif(:l < 3, 10, 0), "
        "iif(:l = 3, 30, 0)); "
        "l = l + 1; end i = i + 1; end end");
    // Inserted unpaid with their lines, as the database's rules want, then marked paid.
    c.ExecuteImmediate("update wInvoices set Paid = true where CustID = 900");
    // Invoice -1 marks a line as open, and the statements below select on it. 1 000 lines over 50
    // events make 20 for each.
    c.ExecuteImmediate(
        "execute block as declare i integer = 0; begin while (i < 1000) do begin "
        "insert into wJournal (CustID, ProducerID, Association, Event, Invoice, EOrder, RName, "
        "Memo, Credit) "
        "values (900, 1, 'BENCH', mod(:i, 50) + 1, -1, :i, 'Rider', 'Open line', 12.5); i = i + 1; "
        "end end");
    c.ExecuteImmediate(
        "execute block as declare i integer = 0; begin while (i < 5000) do begin "
        "insert into wJournal (CustID, ProducerID, Association, Event, Invoice, EOrder, RName, "
        "Horse, Memo, "
        "Credit, Fixed) values (901, 1, 'BENCH', 100, -1, mod(:i, 300), 'Rider ' || :i, 'Horse ' "
        "|| :i, "
        "'Class ' || mod(:i, 40), 7.25, mod(:i, 3) = 0); i = i + 1; end end");
}

// The medians of the wall time and of this process's CPU time of `run`, in milliseconds: what the
// screen spends itself, apart from waiting for the database.
struct Timed {
    double wallMs = 0, cpuMs = 0;
};

// Counts the processor time of all threads of this process, but not that of the database server.
// Only differences between two readings are of use.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Each call adds one entry to cpus, so both medians cover the same runs. They are taken
// separately, though, and may come from different runs.
Timed MedianTimed(const std::function<void()>& run) {
    std::vector<double> cpus;
    const double wall = MedianMs(timedRuns, [&] {
        const double start = CpuMs();
        run();
        cpus.push_back(CpuMs() - start);
    });
    return {wall, Median(cpus)};
}

// Signing in stays outside the timed part. Each run hides the form first, so that Show starts from
// a hidden form, and repaint paints at once, which puts the painting inside the measured time.
Timed ShowLedger() {
    SignIn("ledger@bench.test");
    return MedianTimed([] {
        LedgerFrm->Hide();
        LedgerFrm->Show();
        LedgerFrm->repaint();
    });
}

Timed ShowOpenLines() {
    SignIn("open@bench.test");
    // These three fields choose the event and have to be set before Show. They name the same event
    // as kOpenLineStatements.
    UnpaidInvoiceFrm->ProducerID = 1;
    UnpaidInvoiceFrm->Association = "BENCH";
    UnpaidInvoiceFrm->Event = kOpenEvent;
    return MedianTimed([] {
        UnpaidInvoiceFrm->Hide();
        UnpaidInvoiceFrm->Show();
        UnpaidInvoiceFrm->repaint();
    });
}

// Copies of what the ledger screen asks for: the 50 events with open lines, then the 1 000
// invoices. If the screen's statements change, these must follow, or the ratio compares different
// work.
const std::vector<std::string> kLedgerStatements = {
    "select distinct e.ENAME, j.PRODUCERID, j.EVENT, j.ASSOCIATION from vJournal j join wEvents e "
    "on "
    "e.ProducerID = j.ProducerID and e.Event = j.Event and e.Association = j.Association where "
    "j.CustID = 900 "
    "and j.Invoice = -1",
    "select INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, CUSTNAME, PAYWATCH, TERMS, ADDRESS, "
    "CSZ, ATTN, "
    "SHIPNAME, SHIPADDRESS, SHIPADDRESS2, SHIPCSZ, SHIPPHONE, SHIPPED, INHOUSE, IMEMO, CHARGES, "
    "SALESTAX, "
    "POSTAGE, PAYMENT, BALANCE, PMTTYPE, PAID, IDATE, ADBATCH from vInvoices where CustID = 900 "
    "order by IDate "
    "desc, Invoice desc"};
// The screen reads the event's row and whether it shows horses before its lines.
const std::vector<std::string> kOpenLineStatements = {
    "select * from wEvents where ProducerID = 1 and Association = 'BENCH' and Event = 100",
    "select HorsesOn from wEvents where ProducerID = 1 and Association = 'BENCH' and Event = 100",
    "select * from vJournal where CustID = 901 and Invoice = -1 and ProducerID = 1 and Event = 100 "
    "and "
    "Association = 'BENCH' order by EOrder, Rec desc"};

// Each list of statements runs straight after its screen, while the same account is still signed
// in. The views give the rows of the signed-in account, so the order of these four calls matters.
void Report(const char* indexes) {
    const Timed ledger = ShowLedger();
    const Timed ledgerFloor = MedianTimed([] { FetchAll(kLedgerStatements); });
    const Timed open = ShowOpenLines();
    const Timed openFloor = MedianTimed([] { FetchAll(kOpenLineStatements); });
    // The ratio is wall time over wall time: a screen of 30 ms over statements of 20 ms prints
    // 1.50, the limit of the target. The column widths match those of the heading that main
    // prints.
    const auto line = [indexes](const char* screen, const Timed& shown, const Timed& floor) {
        std::printf("%-10s %-34s %10.2f %12.2f %7.2f %14.2f %14.2f\n", indexes, screen,
                    shown.wallMs, floor.wallMs, shown.wallMs / floor.wallMs, shown.cpuMs,
                    floor.cpuMs);
    };
    line("ledger (1 000 invoices, 50 events)", ledger, ledgerFloor);
    line("open lines (5 000 lines)", open, openFloor);
}

}  // namespace

int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    TBenchArguments args("bench_ledger",
                         "The ledger and the open-lines screen on an account with 5 000 journal "
                         "lines against their statements' fetch, without and with indexes.",
                         {{"--runs", "N", "timings per figure (7; 1 in the short form)"}});
    args.Parse(argc, argv);
    RequireServers("bench_ledger");
    timedRuns = args.Int("--runs", 7, 1);
    return RunClientBench(argc, argv, [] {
        const platform::db::ConnectionParams db = testsupport::FreshDatabaseParams("bench_ledger");
        {
            // The owner's connection exists only within this block, so the data is complete before
            // the client's data module starts.
            platform::db::Connection owner(testsupport::OwnerParams(db));
            owner.Open();
            Fill(owner);
        }
        StartDataModule(testsupport::SettingsFor(db));
        DoruMod->CVConnected = true;
        // The forms are created once and serve both reports, so creating them is not part of any
        // figure.
        platform::ui::CreateForm(LedgerFrm);
        platform::ui::CreateForm(UnpaidInvoiceFrm);

        std::printf("ledger screens on an account with 5 000 journal lines: median of %d runs\n",
                    timedRuns);
        std::printf("%-10s %-34s %10s %12s %7s %14s %14s\n", "indexes", "screen", "show ms",
                    "dataset ms", "ratio", "show CPU ms", "dataset CPU ms");
        Report("without");
        {
            // The indexes are added between the two reports, on the same data and forms. The first
            // covers the CustID and Invoice conditions of the journal statements, the second the
            // CustID condition on the invoices.
            platform::db::Connection owner(testsupport::OwnerParams(db));
            owner.Open();
            owner.ExecuteImmediate(
                "create index IX_BENCH_JOURNAL_ACCOUNT on wJournal (CustID, Invoice)");
            owner.ExecuteImmediate("create index IX_BENCH_INVOICES_ACCOUNT on wInvoices (CustID)");
        }
        Report("with");

        // The forms go before the data module ends, the reverse of the order in which they were
        // set up.
        delete UnpaidInvoiceFrm;
        delete LedgerFrm;
        EndDataModule();
    });
}
