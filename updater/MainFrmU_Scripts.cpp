// The script step: every table of the local database gets its version row, then each row moves
// at most one update forward. One update is one transaction: its statements and its version row
// commit together or not at all.

#include "updater/MainFrmU.h"

#include "updater/Globals.h"
#include "updater/ServerModU.h"
#include "updater/UpdateRules.h"

#include "platform/db/Dataset.h"
#include "platform/os/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"

#include <QProgressBar>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

using platform::db::Dataset;
using platform::ui::Application;

namespace {

// A table first seen by this step is recorded at this version, so NextUpdate, which asks for
// versions above the recorded one, skips an update numbered 9600 and would take 9601.
inline constexpr int kNewTableVersion = 9600;

// The destructor sets the default cursor on each way out of the scope, including the exceptions
// CheckSQLUpdates throws. Copying is deleted because a copy going out of scope would end the wait
// cursor too early.
class WaitCursor {
public:
    WaitCursor() { Set(platform::ui::crSQLWait); }
    ~WaitCursor() { Set(platform::ui::crDefault); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    static void Set(int cursor) {
        // The service pointer can be null; the cursor then stays as it is and the work goes on.
        if (platform::ui::CursorService* service = platform::ui::PlatformCursorService())
            service->SetCursor(cursor);
    }
};

std::string Upper(std::string text) {
    // The character is taken as unsigned because std::toupper has undefined behaviour for a
    // negative value, which a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::vector<std::string> UserTables() {
    Dataset q(ServerMod->KXDatabase);
    // A null system flag counts as 0, a user table. Views have a RDB$VIEW_BLR and are left out.
    // The names are trimmed because Firebird can pad them with blanks, and a padded name would not
    // match the FNAME stored in KXVersion.
    q.SetSQL(
        "select trim(RDB$RELATION_NAME) as NAME from RDB$RELATIONS "
        "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null");
    q.Open();
    std::vector<std::string> names;
    for (q.First(); !q.Eof(); q.Next()) names.push_back(q.FieldByName("NAME").AsString());
    return names;
}

bool HasVersionRow(const std::string& name) {
    Dataset q(ServerMod->KXDatabase);
    q.SetSQL("select * from KXVersion where FNAME = :FNAME");
    q.ParamByName("FNAME").SetString(name);
    q.Open();
    return q.RecordCount() > 0;
}

struct VersionEntry {
    std::string name;
    int version = 0;
};

// Copies the rows out of the dataset, so the caller can change KXVersion later without an open
// cursor on it. A null FVERSION becomes 0, which makes each update with a positive version newer
// than that row.
std::vector<VersionEntry> VersionRows() {
    Dataset q(ServerMod->KXDatabase);
    q.SetSQL("select * from KXVersion order by FName");
    q.Open();
    std::vector<VersionEntry> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        platform::db::Field version = q.FieldByName("FVERSION");
        rows.push_back(
            {q.FieldByName("FNAME").AsString(), version.IsNull() ? 0 : version.AsInteger()});
    }
    return rows;
}

struct Update {
    int rec = 0;
    int version = 0;
    std::vector<std::string> statements;
};

// The next newer update of `entry`: of the newer ones, the lowest version.
std::optional<Update> NextUpdate(const VersionEntry& entry) {
    // The updates come from the service database, while the versions they are compared with come
    // from the local one. The sort is descending, so the last row is the lowest newer version: for
    // an entry at 9600 with updates 9605, 9603 and 9601, Last() lands on 9601. The other two wait
    // for later runs.
    Dataset q(ServerMod->Corvella);
    q.SetSQL(
        "select * from wUpdates where FNAME = :FNAME and FVERSION > :FVERSION order by FVERSION "
        "desc");
    q.ParamByName("FNAME").SetString(entry.name);
    q.ParamByName("FVERSION").SetInteger(entry.version);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    q.Last();
    Update update{q.FieldByName("Rec").AsInteger(), q.FieldByName("FVERSION").AsInteger(), {}};
    Dataset det(ServerMod->Corvella);
    // The order by Rec is the order the statements are run in, and also the numbering that the
    // error messages use.
    det.SetSQL("select * from wUpdatesDet where KeyRec = :Rec order by Rec");
    det.ParamByName("Rec").SetInteger(update.rec);
    det.Open();
    for (det.First(); !det.Eof(); det.Next())
        update.statements.push_back(det.FieldByName("SQLtext").AsString());
    return update;
}

// Starts the next transaction at once, so the code after it finds one open, as InitDatabase leaves
// it at the start. If the commit throws, no new transaction is started here; the update loop then
// rolls back and starts one itself.
void CommitLocal() {
    ServerMod->KXDatabase.Commit();
    ServerMod->KXDatabase.StartTransaction();
}

}  // namespace

// Works in three passes: add missing version rows, choose and check one update per row, then run
// them. It returns false both when it is skipped for a client and when it finishes, so a failure
// shows only as an exception, which Timer2Timer hands to StepFailed.
bool TMainFrm::CheckSQLUpdates() {
    const WaitCursor wait;
    if (IsClient()) return false;
    ShowStatus("Checking for changes to tables, please wait!");
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    Application::ProcessMessages();

    // Record numbers are counted on in memory from the highest one: if that is 41, the first new
    // row gets 42 and the next 43. The number rises only when a row is really inserted.
    int nextRec = HighestLocalRec() + 1;
    const std::vector<std::string> tables = UserTables();
    // The extra 1 keeps the maximum above zero for an empty list; Qt shows a bar that runs from 0
    // to 0 as a busy indicator.
    ProgressBar2->setMaximum(static_cast<int>(tables.size()) + 1);
    for (const std::string& table : tables) {
        // The version table is itself among the user tables but gets no row of its own. Its name
        // is compared in capitals, so the way it is stored doesn't matter.
        if (Upper(table) != "KXVERSION" && !HasVersionRow(table)) {
            Dataset i(ServerMod->KXDatabase);
            i.SetSQL(
                "insert into KXVersion (REC, FNAME, FTYPE, FVERSION, LASTUPDDT) "
                "values (:REC, :FNAME, 'Data', :FVERSION, :LASTUPDDT)");
            i.ParamByName("REC").SetInteger(nextRec++);
            i.ParamByName("FNAME").SetString(table);
            i.ParamByName("FVERSION").SetInteger(kNewTableVersion);
            i.ParamByName("LASTUPDDT").SetDate(platform::os::Today());
            i.ExecSQL();
        }
        StepBar(ProgressBar2);
    }
    // The new version rows are committed before any update runs; otherwise the rollback of a
    // failed update would take them away too.
    CommitLocal();

    // Read after the commit, so tables added a moment ago are in the list and can get an update in
    // the same run.
    const std::vector<VersionEntry> rows = VersionRows();
    // All updates of this run are looked at before any of them runs: one that would end the
    // transaction it runs in would leave itself half applied and unrecorded, and one that acts
    // outside it (an autonomous transaction, another database) keeps what it did after a
    // rollback.
    std::vector<std::optional<Update>> updates;
    for (const VersionEntry& entry : rows) {
        // An empty entry is stored as well when there is no newer update: the run loop pairs
        // rows[row] with updates[row], so both lists must keep the same length and order.
        updates.push_back(NextUpdate(entry));
        if (!updates.back()) continue;
        for (std::size_t i = 0; i < updates.back()->statements.size(); ++i) {
            // A throw from this loop leaves no update run, even for the rows before this one. Only
            // the version rows committed above remain.
            const std::string control = TransactionControl(updates.back()->statements[i]);
            if (!control.empty()) {
                throw std::runtime_error("The update " + std::to_string(updates.back()->rec) +
                                         " of " + entry.name + " was not run: its statement " +
                                         std::to_string(i + 1) + " (" + control +
                                         ") would end the update's transaction");
            }
            // Looks through the whole statement, strings included, where the check before it reads
            // just the opening words. The line in the message is counted within that statement,
            // from 1.
            const TransactionEscape escape = FindTransactionEscape(updates.back()->statements[i]);
            if (!escape.words.empty()) {
                throw std::runtime_error("The update " + std::to_string(updates.back()->rec) +
                                         " of " + entry.name + " was not run: its statement " +
                                         std::to_string(i + 1) + ", line " +
                                         std::to_string(escape.line) + " (" + escape.words +
                                         ") would act outside the update's transaction");
            }
        }
    }
    ProgressBar1->setMaximum(static_cast<int>(rows.size()) + 1);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const VersionEntry& entry = rows[row];
        if (const auto& update = updates[row]) {
            ProgressBar2->setValue(0);
            ProgressBar2->setMaximum(static_cast<int>(update->statements.size()) + 1);
            // Counts finished statements, so a failure can be placed: if the second of three
            // throws, ran is 1 and the message says "at statement 2". With all three done, the
            // failure lies in the version row or the commit, and the flag below tells these two
            // apart.
            std::size_t ran = 0;
            bool committing = false;
            try {
                for (const std::string& sql : update->statements) {
                    ServerMod->KXDatabase.ExecuteImmediate(sql);
                    ++ran;
                    StepBar(ProgressBar2);
                }
                // An update without statements records no version, so its row stays where it was.
                if (ran > 0) {
                    Dataset u(ServerMod->KXDatabase);
                    u.SetSQL(
                        "update KXVersion set FVERSION = :FVERSION, LASTUPDDT = :LASTUPDDT where "
                        "FNAME = :FNAME");
                    u.ParamByName("FVERSION").SetInteger(update->version);
                    u.ParamByName("LASTUPDDT").SetDate(platform::os::Today());
                    u.ParamByName("FNAME").SetString(entry.name);
                    u.ExecSQL();
                }
                committing = true;
                CommitLocal();
            } catch (const std::exception& error) {
                // The rollback must come before the new transaction; starting one here leaves the
                // connection in the state the rest of the program expects after CommitLocal.
                ServerMod->KXDatabase.Rollback();
                ServerMod->KXDatabase.StartTransaction();
                const std::string where = committing ? std::string("at its commit")
                                          : ran < update->statements.size()
                                              ? "at statement " + std::to_string(ran + 1)
                                              : std::string("recording its version");
                // Ends the whole pass: updates of earlier rows are already committed and stay, and
                // later rows are not tried.
                throw std::runtime_error("The update " + std::to_string(update->rec) + " of " +
                                         entry.name + " failed " + where +
                                         " and was rolled back: " + error.what());
            }
        }
        // Full for every row, updated or not.
        ProgressBar2->setValue(ProgressBar2->maximum());
        Application::ProcessMessages();
        StepBar(ProgressBar1);
    }
    ProgressBar1->setValue(ProgressBar1->maximum());
    return false;
}
