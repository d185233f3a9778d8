// Loading the current event, its producer, the producer's server block and the company defaults.
// Producer, block and defaults remember the key they loaded last and skip the database for it.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/core/SharedRequery.h"

using platform::db::Dataset;

namespace {

// True when the current event's one row is open.
bool ReadEventRow(const TAppObj& app) {
    Dataset& ev = DoruMod->wEvent;
    // BindEventKey fills the three parameters from the object's fields, so ProducerID, Association
    // and Event must be set before this runs.
    Requery(
        ev,
        "select * from wEvents where ProducerID = :ProducerID and Association = :Association and "
        "Event = :Event",
        [&app](Dataset& q) { BindEventKey(q, app); });
    // No row and several rows both count as failure, since the key is meant to pick out a single
    // event.
    return ev.RecordCount() == 1;
}

}  // namespace

// Hands out the shared wEvent dataset, which DoruMod keeps owning; a later requery changes the row
// behind the pointer. Null means there is no connection or no single matching row.
Dataset* TAppObj::CurrentEventRow() {
    Dataset& ev = DoruMod->wEvent;
    // An open row is reused without comparing it to the current key. After changing ProducerID,
    // Association or Event, call GetEvent to read the new row.
    if (ev.Active() && !ev.IsEmpty()) return &ev;
    // The connection is tested first, so no query is attempted while disconnected.
    if (!DoruMod->Corvella.Connected() || !ReadEventRow(*this)) return nullptr;
    return &ev;
}

// Copies the row into the object, then loads the producer and, through it, the server block. On
// false it returns before any copying, so the fields still hold the previous event.
bool TAppObj::GetEvent() {
    if (!ReadEventRow(*this)) return false;
    Dataset& ev = DoruMod->wEvent;

    auto text = [&](const char* column) { return ev.FieldByName(column).AsString(); };
    auto flag = [&](const char* column) { return ev.FieldByName(column).AsBoolean(); };
    auto money = [&](const char* column) { return ev.FieldByName(column).AsCurrency(); };
    auto date = [&](const char* column) { return ev.FieldByName(column).AsDate(); };
    auto number = [&](const char* column) { return ev.FieldByName(column).AsInteger(); };

    EType = text("EType");
    AllowJoin = flag("AllowJoin");
    Approved = text("Approved");
    Archived = flag("Archived");
    Arena = text("Arena");
    Association = text("Association");
    BDate = date("BDate");
    Broadcast = flag("Broadcast");
    CDate = date("CDate");
    // City, Address and State of the event go to separate Event fields, because CopyProfile keeps
    // the account's own address in City, Address and State.
    EventCity = text("City");
    EventAddress = text("Address");
    Contact = text("Contact");
    Dress = text("Dress");
    EDate = date("EDate");
    Eligibility = text("Eligibility");
    EName = text("EName");
    EFunction = flag("EFunction");
    FieldStream = flag("FieldStream");
    isProduct = flag("isProduct");
    MemberDues = text("MemberDues");
    EMemo = text("Memo");
    PayWatch = flag("PayWatch");
    PayAll = flag("PayAll");
    PayAllAmt = money("PayAllAmt");
    PayDaily = flag("PayDaily");
    PayDailyAmt = money("PayDailyAmt");
    PayDown = flag("PayDown");
    PayDownAmt = money("PayDownAmt");
    PWText = text("PWText");
    Rules = text("Rules");
    Schedule = flag("Schedule");
    EventState = text("State");
    Tournament = flag("Tournament");
    TPID = number("TPID");
    TEvent = number("TEvent");
    THeader = flag("THeader");
    TakeRegs = flag("TakeRegs");
    WebSite = text("WebSite");
    Drags = flag("Drags");
    Standings = flag("Standings");
    Results = flag("Results");
    Draws = flag("Draws");
    Timed = flag("TIMED");
    Games = flag("GAMES");
    Judged = flag("JUDGED");

    // Not read from the row: each successful load starts the event as not live.
    Live = false;
    GetProducer(ProducerID);
    return true;
}

// Skips the query when the same producer is loaded and its row is still open. With 7 loaded, a
// second call for 7 goes straight to GetBlock; a call for 8 replaces the row in the shared
// wProducers dataset, which stays open for other readers.
void TAppObj::GetProducer(int ProducerID_) {
    // A reconnection closes the loaded row: it is read again (producer 0 is none, never read).
    if (ProducerID_ != ProducerIDLoaded || (ProducerID_ != 0 && !DoruMod->wProducers.Active())) {
        Dataset& producers = DoruMod->wProducers;
        producers.Close();
        producers.SetSQL("select * from wProducers where ProducerID = :ProducerID");
        producers.ParamByName("ProducerID").SetInteger(ProducerID_);
        producers.Open();
        // A producer that is not found gives Block 0 instead of keeping the block number of the
        // previous one.
        Block = producers.IsEmpty() ? 0 : producers.FieldByName("Block_Num").AsInteger();
    }
    // Even on a cache hit the producer's block must be the loaded one: the Update command may
    // have loaded block 1 in between.
    GetBlock(Block);
    // Set last, so an exception on the way here leaves the old id and the new producer is not
    // taken for loaded.
    ProducerIDLoaded = ProducerID_;
}

void TAppObj::GetBlock(int Block_) {
    // Compares with the block actually loaded, not with the producer. If block 1 was loaded in
    // between and the producer's Block is 3, the two differ and block 3 is read again.
    if (Block_ == BlockLoaded) return;
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select * from wBlocks where Block = :Block");
    q.ParamByName("Block").SetInteger(Block_);
    q.Open();
    // Without exactly one row the earlier block's settings and BlockLoaded both stay, so the two
    // keep matching and the next call for the missing block queries again.
    if (q.RecordCount() != 1) return;
    BlockLoaded = Block_;
    Media_Port = q.FieldByName("Media_Port").AsInteger();
    Media_Host = q.FieldByName("Media_Host").AsString();
    URL_Streams = q.FieldByName("URL_Streams").AsString();
    URL_Broadcasts = q.FieldByName("URL_Broadcasts").AsString();
    URL_Channels = q.FieldByName("URL_Channels").AsString();
    FTP_Enabled = q.FieldByName("FTP_Enabled").AsBoolean();
    FTP_Host = q.FieldByName("FTP_Host").AsString();
    FTP_Port = q.FieldByName("FTP_Port").AsInteger();
    FTP_Username = q.FieldByName("FTP_Username").AsString();
    FTP_Password = q.FieldByName("FTP_Password").AsString();
    FTP_UpdatesDir = q.FieldByName("FTP_UpdatesDir").AsString();
    FTP_ImagesDir = q.FieldByName("FTP_ImagesDir").AsString();
    FTP_VideoAdsDir = q.FieldByName("FTP_VideoAdsDir").AsString();
    FTP_BroadcastsDir = q.FieldByName("FTP_BroadcastsDir").AsString();
}

// Keeps the values of one company at a time. Repeating the same name costs no query, but it also
// means later changes in wDefaults are not seen until another company has been loaded.
void TAppObj::GetDefaults(const std::string& Company) {
    if (Company == DefaultCompanyLoaded) return;
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select * from wDefaults where Company = :Company");
    q.ParamByName("Company").SetString(Company);
    q.Open();
    if (q.RecordCount() != 1) return;
    // Recorded only once a single row is confirmed, so a failed lookup is not remembered and will
    // be retried.
    DefaultCompanyLoaded = Company;
    AdSales = q.FieldByName("AdSales").AsString();
    BankFees = q.FieldByName("BankFees").AsString();
    CPayments = q.FieldByName("CPayments").AsString();
    // Bill_Min alone is read as currency. The other columns are kept as text, so code that
    // calculates with them has to convert them first.
    Bill_Min = q.FieldByName("Bill_Min").AsCurrency();
    CSales = q.FieldByName("CSales").AsString();
    FSales = q.FieldByName("FSales").AsString();
    PSales = q.FieldByName("PSales").AsString();
    PWSales = q.FieldByName("PWSales").AsString();
    Sales = q.FieldByName("Sales").AsString();
    TSales = q.FieldByName("TSales").AsString();
}
