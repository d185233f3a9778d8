/*
 * Owns the client's database connection and its shared datasets, and picks the first screen. The
 * constructor wires the datasets and opens the connection; FormCreate then makes AppObj, which
 * nearly all later handlers rely on, and FormShow starts the timer whose single tick restores the
 * saved session or shows the sign-in form. Errors on the connection come back through its hook to
 * Reconnect. The dataset handlers link rows and session: inserts take their keys from AppObj, and
 * scrolling the invoices copies the current one into it.
 */
#include "client/core/DoruModU.h"

#include "client/core/AppUnits.h"
#include "client/core/FTPunitU.h"
#include "client/core/SavedState.h"
#include "client/core/ScreenNames.h"
#include "client/core/ScreenTable.h"
#include "common/EchoServer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ProgramEnd.h"
#include "platform/ui/SignalTermination.h"
#include "platform/ui/WaitWithoutFreezing.h"

#include <chrono>
#include <exception>
#include <thread>

// Can be null while no module is in place, so code that may run then tests it first, as
// TClosingForm::FormClose does.
TDoruMod* DoruMod = nullptr;

using platform::db::Dataset;
using platform::db::DbError;
using namespace screen_names;

namespace {

constexpr int kReconnectAttempts = 3;
// Waited after each failed attempt, the last one included: three failures cost 1.5 s besides the
// time the attempts take.
constexpr auto kReconnectPause = std::chrono::milliseconds(500);

}  // namespace

// The order matters: datasets and hooks are in place before the connection opens, and the
// program-end handler is registered last. If opening throws, the destructor never runs, so a
// handler registered earlier would be left holding a module that no longer exists.
TDoruMod::TDoruMod(const InstallSettings& settings) : settings_(settings) {
    SetCaption("DoruMod");
    SetDesignedSize(492, 410);
    Timer1.SetInterval(50);
    Timer1.SetEnabled(false);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    WireDatasets();
    Corvella.SetParams(CorvellaParams(settings_));
    // The hook first: a refused first connection gets its reconnection attempts too.
    Corvella.OnError = [this](const DbError& error) {
        // Both branches end in Reconnect, so an error on a live connection also closes and reopens
        // it, and with it the datasets.
        if (error.ConnectionLost()) {
            CorvellaLost();
        } else {
            CorvellaError(error);
        }
    };
    // Every new attachment of a signed-in client is bound to its account again.
    Corvella.AfterOpen = [] {
        // FormCreate makes AppObj and FormDestroy clears it; an opening outside that span has no
        // session to bind.
        if (AppObj != nullptr) AppObj->RebindSession();
    };
    try {
        // Nothing else uses the connection yet, so it opens on the wait's worker while the
        // windows keep painting.
        platform::ui::WaitWithoutFreezing([this] { Corvella.Open(); });
    } catch (...) {
        // Done on the failure path too, since even a failed attempt may have left the database
        // client's signal handlers in place.
        platform::ui::TerminateOnSignals();
        throw;
    }
    // The database client put its own signal handlers in place on its first connection.
    platform::ui::TerminateOnSignals();
    // Closing any full-window screen ends the program through this module's close.
    platform::ui::SetProgramEndHandler([this] { Close(); });
}

// The hooks and the program-end handler hold this module's address. Members are destroyed after
// this body, so the hooks are cleared first: Corvella must not call back into a module that is
// going away.
TDoruMod::~TDoruMod() {
    Corvella.OnError = nullptr;
    Corvella.AfterOpen = nullptr;
    platform::ui::SetProgramEndHandler({});
}

// Sets texts, update keys and handlers only; no dataset is opened here. The handlers read AppObj
// when they run, not when they are wired, so this may run before FormCreate.
void TDoruMod::WireDatasets() {
    wNames.SetSQL("select * from vNames order by RName");
    wEvents.SetSQL("select * from wEvents");
    wEvents.BeforeScroll = [](Dataset&) {};
    wEvent.SetSQL("select * from wEvents");
    wProducers.SetSQL("select * from wProducers");
    // An event is identified by producer, association and number together, so the join needs all
    // three. The favourite's own REC comes along as FAVREC, which ties each row to its vFavorites
    // record.
    wFavorites.SetSQL(
        "select e.*, f.REC as FAVREC from vFavorites f join wEvents e on e.ProducerID = "
        "f.ProducerID and e.Association = f.Association and e.Event = f.Event order by e.BDate");
    wInvoices.SetSQL(
        "select INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, CUSTNAME, PAYWATCH, TERMS, "
        "ADDRESS, CSZ, ATTN, SHIPNAME, SHIPADDRESS, SHIPADDRESS2, SHIPCSZ, SHIPPHONE, SHIPPED, "
        "INHOUSE, IMEMO, CHARGES, SALESTAX, POSTAGE, PAYMENT, BALANCE, PMTTYPE, PAID, IDATE, "
        "ADBATCH from vInvoices");
    wInvoices.SetUpdateTable("VINVOICES", {"INVOICE"}, "INVOICE");
    wInvoices.AfterScroll = [this](Dataset& ds) { wInvoicesAfterScroll(ds); };
    wJournal.SetSQL("select * from vJournal");
    wJournal.SetUpdateTable("VJOURNAL", {"REC"}, "REC");
    wChildren.SetSQL("select * from vChildren");
    wChildren.SetUpdateTable("VCHILDREN", {"REC"}, "REC");
    wChildren.AfterInsert = [this](Dataset& ds) { wChildrenAfterInsert(ds); };
    wAnimals.SetSQL("select * from vHorses");
    wAnimals.SetUpdateTable("VHORSES", {"REC"}, "REC");
    wAnimals.AfterInsert = [this](Dataset& ds) { wAnimalsAfterInsert(ds); };
    wStreams.SetSQL("select * from wEvents");
    wMembers.SetSQL(
        "select REC, CUSTID, ASSOCIATION, STATE, DISTRICT, MEMBER, HORSE, RANK, STATUS, "
        "STARTDATE, ENDDATE from vMembers");
    wMembers.SetUpdateTable("VMEMBERS", {"REC"}, "REC");
    wMembers.AfterInsert = [this](Dataset& ds) { wMembersAfterInsert(ds); };
    wAssociations.SetSQL("select ASSOCIATION, DESCRIPTION, LOGO from wAssociations");
    wInvoice.SetSQL("select * from vInvoices");
    // CUSTID comes from the producer's row, not from the event, which is why wMyEventsAfterInsert
    // has to fill it in for a new row.
    wMyEvents.SetSQL(
        "select e.*, p.CUSTID from wProducers p join wEvents e on e.ProducerID = p.ProducerID");
    wMyEvents.AfterInsert = [this](Dataset& ds) { wMyEventsAfterInsert(ds); };
    wMyEvent.SetSQL("select * from wEvents");
    // wMyEventAfterInsert fills all three key columns of a new row.
    wMyEvent.SetUpdateTable("WEVENTS", {"PRODUCERID", "ASSOCIATION", "EVENT"});
    wMyEvent.AfterInsert = [this](Dataset& ds) { wMyEventAfterInsert(ds); };
    GamesStandings.SetSQL("select * from wRiders");
    JudgedStandings.SetSQL("select * from wRiders");
    wLiveStreamComments.SetSQL("select * from WLIVESTREAMCOMMENTS order by COMMENTDATE desc");
    wLiveStreamComments.SetUpdateTable("WLIVESTREAMCOMMENTS", {"REC"}, "REC");
    wVODComments.SetSQL("select * from WVODCOMMENTS order by COMMENTDATE desc");
    VideoBookmarks.SetSQL("select * from VIDEOBOOKMARKS");
    wSchedule.SetSQL("select * from wSchedule");
    wTeams.SetSQL("select * from vTeams order by TName");
    wTeams.SetUpdateTable("VTEAMS", {"TEAMID"}, "TEAMID");
    wTeams.AfterInsert = [this](Dataset& ds) { wTeamsAfterInsert(ds); };
    wRosters.SetSQL(
        "select REC, CUSTID, TEAMID, PLAYER, DOB, RANK, ADDED, DROPPED, HITS, RUNS, POS, BO, "
        "PLAYERID, EMAIL, TCLASS from vRosters");
    // Keyed by the account too, so that the grid's deletes and updates reach only its own rows.
    wRosters.SetUpdateTable("VROSTERS", {"REC", "CUSTID"}, "REC");
    wRosters.AfterInsert = [this](Dataset& ds) { wRostersAfterInsert(ds); };
    // One row for each event with journal lines whose Invoice is -1: three such lines of the same
    // event are folded into one by distinct.
    wUnpaidInvoices.SetSQL(
        "select distinct e.ENAME, j.PRODUCERID, j.EVENT, j.ASSOCIATION from vJournal j join "
        "wEvents e on e.ProducerID = j.ProducerID and e.Event = j.Event and e.Association = "
        "j.Association where j.Invoice = -1");
}

// --- form handlers -------------------------------------------------------------------------

void TDoruMod::FormCreate() {
    // AppObj comes first because the steps below work through it, and the stopwatch must run
    // before ReportElapsedTime is asked for a time.
    AppObj = new TAppObj();
    AppObj->SetAppVersion();
    AppObj->StartStopWatch();
    DBConnected = false;
    FtpObj = new TFtpObj();
    AppObj->App = "TVRapp";
    AppObj->MachineName = AppObj->GetDeviceID();
    AppObj->LoggedIn = false;
    AppObj->CustID = 0;
    AppObj->Invoice = 0;
    // Read after the session values are reset, so that nothing it sets is overwritten by the zeros
    // above.
    AppObj->LoadIni();
    AppObj->ReportElapsedTime("DoruMod.FormCreate");
}

void TDoruMod::FormShow() {
    // The module's own window is not meant to be seen. The timer puts the choice of the first
    // screen off by 50 ms, so that it runs after this handler has returned.
    Hide();
    Timer1.SetEnabled(true);
}

void TDoruMod::FormClose() {
    // The splash may not exist at this point; a null answer means there is nothing to close.
    if (platform::ui::Form* splash = ExistingScreen(kSplashScreenForm)) splash->Close();
}

void TDoruMod::FormSaveState() {
    // Without an AppObj an empty record is saved, which Timer1Timer reads at the next start as no
    // saved session. Marking the stream as loaded keeps a later read from replacing it with the
    // store's copy.
    SaveStateStream.clear();
    if (AppObj != nullptr) SaveStateStream = AppObj->SaveState();
    SaveStateLoaded = true;
    SavedStateStore().Save(SaveStateStream);
}

void TDoruMod::FormDestroy() {
    // The pointers are cleared as well as deleted, because FormSaveState and the connection's
    // AfterOpen hook test AppObj for null.
    delete AppObj;
    AppObj = nullptr;
    delete FtpObj;  // made by the create handler, as AppObj
    FtpObj = nullptr;
}

const std::vector<uint8_t>& TDoruMod::SaveStateStreamForReading() {
    // The store is read on first use only, and an empty result counts as loaded. If Load throws,
    // the flag stays false and the next call tries again.
    if (!SaveStateLoaded) {
        SaveStateStream = SavedStateStore().Load();
        SaveStateLoaded = true;
    }
    return SaveStateStream;
}

// The one-shot start-up step: decides which screen the user sees first.
void TDoruMod::Timer1Timer() {
    AppObj->ReportElapsedTime("DoruMod.Timer1Timer Begin");
    Hide();
    // Stopped before the work begins, so a slow connection or an open message cannot let a second
    // tick start the same step again.
    Timer1.SetEnabled(false);

    try {
        const std::vector<uint8_t>& stream = SaveStateStreamForReading();
        // A damaged record counts as absent: nothing of it is taken over.
        if (stream.empty() || !AppObj->ReadState(stream)) {
            ScreenNamed(kLogonFrm).Show();
        } else if (!InitCV()) {
            // InitCV is tried only once a saved record has been read; a start without one goes to
            // the sign-in form straight away.
            ScreenNamed(kLogonFrm).Show();
        } else {
            const bool restored = AppObj->LogIn();
            // A successful LogIn is not enough: without a remembered screen or with a CustID of 0
            // or less there is no session to go back to.
            if (!restored || AppObj->CurrentScreen.empty() || AppObj->CustID <= 0) {
                ScreenNamed(kLogonFrm).Show();
                ScreenNamed(kMainFrm).Hide();
            } else {
                // The last main-level screen when it can be restored, else the main screen.
                const std::string target =
                    RestorableScreen(AppObj->CurrentScreen) ? AppObj->CurrentScreen : kMainFrm;
                ScreenNamed(kLogonFrm).Hide();
                ScreenNamed(target).Show();
            }
        }
    } catch (...) {
        // Whatever failed, the message is shown and the user gets the sign-in form: the program
        // never stays without a window.
        platform::ui::HandleException(std::current_exception());
        if (platform::ui::Form* main = ExistingScreen(kMainFrm)) main->Hide();
        ScreenNamed(kLogonFrm).Show();
    }
    AppObj->ReportElapsedTime("DoruMod.Timer1Timer End");
}

// --- connection -------------------------------------------------------------------------------

bool TDoruMod::EchoServer() {
    // The leading "::" picks the free function; the plain name would find this method, which takes
    // no arguments.
    return ::EchoServer(settings_.echoHost, settings_.echoPort, [] {
        platform::ui::Dialogs::ShowMessage("There is no access to the internet!");
    });
}

bool TDoruMod::InitCV() {
    // Checks that the echo server answers before touching the database, then opens a fresh
    // connection and loads the defaults over it. CVConnected is reset first, so a path that does
    // not connect returns false.
    AppObj->ReportElapsedTime("DoruMod.InitCV Begin");
    DBPort = "3050";
    CVConnected = false;
    if (EchoServer()) {
        // Closed first even if the constructor's connection is still up, so that Open makes a new
        // attachment and the AfterOpen hook binds it to the session.
        Corvella.Close();
        try {
            Corvella.Open();
            CVConnected = Corvella.Connected();
        } catch (const std::exception&) {
            platform::ui::Dialogs::ShowMessage("Unable to connect to Corvella!");
        }
        if (CVConnected) AppObj->GetDefaults("tavrolan");
    }
    AppObj->ReportElapsedTime("DoruMod.InitCV End");
    return CVConnected;
}

void TDoruMod::CorvellaError(const DbError&) {
    Reconnect();
}

void TDoruMod::CorvellaLost() {
    Reconnect();
}

// Closes the connection (and so every dataset on it) and reopens it, up to three attempts
// 500 ms apart. The error that triggered it still reaches the failing operation's caller.
void TDoruMod::Reconnect() {
    // A failed Open below reports through OnError, which leads back here; without this flag each
    // failed attempt would start a nested round of attempts.
    if (reconnecting_) return;
    reconnecting_ = true;
    Corvella.Close();
    std::string collected;  // kept for debugging, never shown
    int attempts = 0;
    // The first attempt is made at once. Only failures are counted, and a successful Open ends the
    // loop through Connected. After three failures the method returns with the connection closed
    // and throws nothing itself.
    while (!Corvella.Connected() && attempts < kReconnectAttempts) {
        try {
            Corvella.Open();
        } catch (const std::exception& e) {
            collected += " ";
            collected += e.what();
            std::this_thread::sleep_for(kReconnectPause);
            ++attempts;
        }
    }
    reconnecting_ = false;
}

// --- dataset handlers ---------------------------------------------------------------------------

void TDoruMod::wChildrenAfterInsert(Dataset& DataSet) {
    // Gives the new row to the signed-in account; CustID is 0 until a sign-in sets it, so rows
    // should be inserted only after that. The handlers for animals, members, teams and rosters
    // follow the same rule.
    DataSet.FieldByName("CustID").SetInteger(AppObj->CustID);
}

void TDoruMod::wAnimalsAfterInsert(Dataset& DataSet) {
    DataSet.FieldByName("CustID").SetInteger(AppObj->CustID);
}

void TDoruMod::wMembersAfterInsert(Dataset& DataSet) {
    DataSet.FieldByName("CustID").SetInteger(AppObj->CustID);
}

void TDoruMod::wTeamsAfterInsert(Dataset& DataSet) {
    DataSet.FieldByName("CustID").SetInteger(AppObj->CustID);
}

void TDoruMod::wRostersAfterInsert(Dataset& DataSet) {
    // CustID is also part of the update key of wRosters, so a row carrying another value would be
    // out of reach of later updates and deletes. TeamID is the team currently chosen in AppObj.
    DataSet.FieldByName("CustID").SetInteger(AppObj->CustID);
    DataSet.FieldByName("TeamID").SetInteger(AppObj->TeamID);
}

void TDoruMod::wInvoicesAfterScroll(Dataset& DataSet) {
    // With no current row there is nothing to copy, and AppObj keeps the values of the invoice it
    // last held.
    if (DataSet.IsEmpty()) return;
    AppObj->Invoice = DataSet.FieldByName("Invoice").AsInteger();
    AppObj->IDate = DataSet.FieldByName("IDate").AsDate();
    AppObj->IMemo = DataSet.FieldByName("IMemo").AsString();
    AppObj->ICharges = DataSet.FieldByName("Charges").AsCurrency();
    AppObj->IPayment = DataSet.FieldByName("Payment").AsCurrency();
    AppObj->IBalance = DataSet.FieldByName("Balance").AsCurrency();
    AppObj->IPaid = DataSet.FieldByName("Paid").AsBoolean();
}

// A new own event: find or create the account's own producer row ("ME"), then number the
// event after the producer's highest own event. The producer number comes from the server.
void TDoruMod::wMyEventAfterInsert(Dataset& DataSet) {
    {
        Dataset q(Corvella);
        q.SetSQL("select * from wProducers where CustID = :CustID and Association = 'ME'");
        q.ParamByName("CustID").SetInteger(AppObj->CustID);
        q.Open();
        if (q.RecordCount() == 1) {
            AppObj->ProducerID = q.FieldByName("ProducerID").AsInteger();
        } else {
            // The insert returns the number the server gave the new producer, so no second query
            // is needed to learn it.
            Dataset ins(Corvella);
            ins.SetSQL(
                "insert into wProducers (Association, CustID, Block_Num) values ('ME', :CustID, 0) "
                "returning ProducerID");
            ins.ParamByName("CustID").SetInteger(AppObj->CustID);
            ins.ExecSQL();
            AppObj->ProducerID = ins.FieldByName("ProducerID").AsInteger();
        }
    }
    // Must follow the block above, since the event number is counted within AppObj->ProducerID.
    FillMyEventKey();
    DataSet.FieldByName("ProducerID").SetInteger(AppObj->ProducerID);
    DataSet.FieldByName("Event").SetInteger(AppObj->Event);
    DataSet.FieldByName("Association").SetString("ME");
    DataSet.FieldByName("Schedule").SetBoolean(true);
    DataSet.FieldByName("Tournament").SetBoolean(false);
    DataSet.FieldByName("THeader").SetBoolean(false);
    DataSet.FieldByName("TestMode").SetBoolean(false);
    DataSet.FieldByName("Broadcast").SetBoolean(true);
}

// The next own event number of the current producer: highest + 1, 1 when there is none.
void TDoruMod::FillMyEventKey() {
    Dataset q(Corvella);
    q.SetSQL(
        "select Event from wEvents where ProducerID = :ProducerID and Association = :Association "
        "order by Event");
    q.ParamByName("ProducerID").SetInteger(AppObj->ProducerID);
    q.ParamByName("Association").SetString("ME");
    q.Open();
    if (q.IsEmpty()) {
        AppObj->Event = 1;
    } else {
        // The rows are sorted by number, so the last one is the highest: events 1, 2 and 5 give 6,
        // and gaps are not filled.
        q.Last();
        AppObj->Event = q.FieldByName("Event").AsInteger() + 1;
    }
}

void TDoruMod::wMyEventsAfterInsert(Dataset& DataSet) {
    {
        Dataset q(Corvella);
        q.SetSQL("select * from wProducers where CustID = :CustID and Association = 'ME'");
        q.ParamByName("CustID").SetInteger(AppObj->CustID);
        q.Open();
        if (q.IsEmpty()) {
            // Unlike wMyEventAfterInsert, this handler creates no producer: an account without one
            // gets 0, and FillMyEventKey then numbers among the events of producer 0, giving 1
            // when there are none.
            AppObj->ProducerID = 0;
        } else {
            q.Last();
            AppObj->ProducerID = q.FieldByName("ProducerID").AsInteger();
        }
    }
    FillMyEventKey();
    DataSet.FieldByName("ProducerID").SetInteger(AppObj->ProducerID);
    DataSet.FieldByName("Association").SetString("ME");
    DataSet.FieldByName("Event").SetInteger(AppObj->Event);
    // Filled from the session because the query's join supplies this column only for stored rows.
    DataSet.FieldByName("CustID").SetInteger(AppObj->CustID);
}
