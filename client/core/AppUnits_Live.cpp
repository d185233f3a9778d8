// The live broadcasts screen's statements: the stream list, a stream's cameras, the comments and
// joining a broadcast with one's own stream.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/core/LiveStreams.h"
#include "client/core/SharedRequery.h"
#include "platform/db/Dataset.h"

using platform::db::Dataset;

namespace {

// Marks the producer and event rows an account makes for its own stream. DeleteMyEvent compares
// against the same literal, so the two must change together.
constexpr const char* kOwnAssociation = "ME";

// Tournament and FieldStream decide which optional parameters are bound, and OpenStreamList hands
// the same two flags to StreamListSql, so the text and this binding must change together. With
// Tournament set and FieldStream clear, six parameters are bound: the five fixed ones and THeader.
void BindStreamList(Dataset& d, const TAppObj& app) {
    d.ParamByName("producer").SetInteger(app.ProducerID);
    d.ParamByName("event").SetInteger(app.Event);
    d.ParamByName("isProduct").SetBoolean(false);
    d.ParamByName("Broadcast").SetBoolean(true);
    d.ParamByName("Schedule").SetBoolean(true);
    if (app.Tournament) d.ParamByName("THeader").SetBoolean(false);
    if (app.FieldStream) d.ParamByName("Def").SetBoolean(true);
}

// The account's own producer rows, first one first; 0 when there is none.
int32_t OwnProducerID(const TAppObj& app) {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select ProducerID from wProducers where Association = :Association and CustID = :CustID");
    // Reads MyAssociation, not the current event's Association, so JoinBroadcast has to set that
    // field before it calls here.
    q.ParamByName("Association").SetString(app.MyAssociation);
    BindAccount(q, app);
    q.Open();
    if (q.IsEmpty()) return 0;
    q.First();
    return q.FieldAt(0).AsInteger();
}

}  // namespace

void TAppObj::OpenStreamList() {
    Requery(DoruMod->wStreams, StreamListSql(Tournament, FieldStream),
            [this](Dataset& d) { BindStreamList(d, *this); });
}

// Uses a dataset of its own, so the shared stream list keeps its rows and position. A field
// without cameras gives an empty vector.
std::vector<StreamCamera> TAppObj::StreamCameras(int32_t ProducerID_, int32_t FieldNum_) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select * from wMedia where ProducerID = :ProducerID and FieldNum = :FieldNum and Def = "
        ":Def"
        " order by MPOS");
    q.ParamByName("ProducerID").SetInteger(ProducerID_);
    q.ParamByName("FieldNum").SetInteger(FieldNum_);
    // Leaves out the rows flagged Def, the flag BindStreamList asks for when FieldStream is set.
    q.ParamByName("Def").SetBoolean(false);
    q.Open();
    std::vector<StreamCamera> cameras;
    for (q.First(); !q.Eof(); q.Next()) {
        cameras.push_back({q.FieldByName("MPOS").AsInteger(),
                           q.FieldByName("DESCRIPTION").AsString(),
                           q.FieldByName("IP").AsString()});
    }
    return cameras;
}

// REC after the date keeps comments of the same instant in the order they were posted.
void TAppObj::OpenLiveComments(int32_t ProdID, int32_t Event_) const {
    Requery(DoruMod->wLiveStreamComments,
            "select * from WLIVESTREAMCOMMENTS where PRODID = :prod and EVENT = :event order by "
            "COMMENTDATE, REC",
            [&](Dataset& d) {
                d.ParamByName("prod").SetInteger(ProdID);
                d.ParamByName("event").SetInteger(Event_);
            });
}

// The database stamps the time, so the order of comments does not depend on the clocks of the
// posting computers. The shared comment list is not reopened here; OpenLiveComments has to run
// again to show the new row.
void TAppObj::PostLiveComment(int32_t ProdID, int32_t Event_, const std::string& Comment) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "insert into WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME)"
        " values (:PRODID, :EVENT, :COMMENT, CURRENT_TIMESTAMP, :CUSTID, :USERNAME)");
    q.ParamByName("PRODID").SetInteger(ProdID);
    q.ParamByName("EVENT").SetInteger(Event_);
    q.ParamByName("COMMENT").SetString(Comment);
    q.ParamByName("CUSTID").SetInteger(CustID);
    q.ParamByName("USERNAME").SetString(RName);
    q.ExecSQL();
}

// Two keys are in play: ProducerID and Event name the broadcast being joined, while the My fields
// name the account's own stream. The method finds or creates the account's producer row, then
// writes its own event row so that it points at the broadcast.
void TAppObj::JoinBroadcast() {
    MyAssociation = kOwnAssociation;
    MyEvent = 0;
    MyBlock = 0;

    int32_t producer = OwnProducerID(*this);
    if (producer == 0) {
        Dataset insert(DoruMod->Corvella);
        insert.SetSQL(
            "insert into wProducers (Association, CustID, Block_Num) values (:Association, "
            ":CustID, :Block_Num)");
        insert.ParamByName("Association").SetString(MyAssociation);
        BindAccount(insert, *this);
        insert.ParamByName("Block_Num").SetInteger(MyBlock);
        insert.ExecSQL();
        // The insert gives no ProducerID and returns none, so the lookup is repeated to learn the
        // number of the new row.
        producer = OwnProducerID(*this);
    }
    MyProducerID = producer;

    // MyEvent is fixed at 0, so the own stream keeps one key and joining again reuses its row. If
    // own producer 12 joins event 7 of producer 3, row (12, ME, 0) gets TPID 3 and TEvent 7;
    // joining event 9 of that producer later only changes TEvent to 9.
    Dataset own(DoruMod->Corvella);
    own.SetSQL(
        "select Event from wEvents where ProducerID = :ProducerID and Association = :Association "
        "and Event = :Event");
    own.ParamByName("ProducerID").SetInteger(MyProducerID);
    own.ParamByName("Association").SetString(MyAssociation);
    own.ParamByName("Event").SetInteger(MyEvent);
    own.Open();

    Dataset write(DoruMod->Corvella);
    if (!own.IsEmpty()) {
        write.SetSQL(
            "update wEvents set Tournament = :Tournament, THeader = :THeader, TPID = :TPID, TEvent "
            "= :TEvent"
            " where ProducerID = :ProducerID and Association = :Association and Event = :Event");
    } else {
        write.SetSQL(
            "insert into wEvents (ProducerID, Association, Event, EName, Tournament, THeader, "
            "TPID, TEvent)"
            " values (:ProducerID, :Association, :Event, :EName, :Tournament, :THeader, :TPID, "
            ":TEvent)");
        // Bound only here because the update has no :EName; a row that already exists keeps the
        // name it has.
        write.ParamByName("EName").SetString(RName);
    }
    // Both statements contain all the parameters from here on, so one block of bindings serves
    // either.
    write.ParamByName("ProducerID").SetInteger(MyProducerID);
    write.ParamByName("Association").SetString(MyAssociation);
    write.ParamByName("Event").SetInteger(MyEvent);
    write.ParamByName("Tournament").SetBoolean(true);
    // The tournament stream list asks for THeader = false, so the joining row must carry that
    // value.
    write.ParamByName("THeader").SetBoolean(false);
    // The link takes the joined broadcast's key, not MyProducerID and MyEvent, which already
    // identify the row being written.
    write.ParamByName("TPID").SetInteger(ProducerID);
    write.ParamByName("TEvent").SetInteger(Event);
    write.ExecSQL();
}
