// The archive screen's services: the archive chooser, the file list of an archive, the comments
// on the event's archives and the viewers' highlights.

#include "client/core/AppUnits.h"
#include "client/core/ArchiveList.h"
#include "client/core/ArchiveRows.h"
#include "client/core/DoruModU.h"
#include "client/core/SharedRequery.h"

using platform::db::Dataset;

namespace {

// ArchiveChoices stops at this many rows. Rows past it, in EOrder order, are left out without an
// error.
constexpr int kArchiveSlots = 1000;

// Matches rows on the viewer as well as the file, and skips those flagged DELETED, so a highlight
// can be hidden without removing its row.
constexpr const char* kViewerHighlightsSql =
    "select * from VIDEOBOOKMARKS where PRODID = :PRODID and EVENTID = :EVENTID and CUSTID = "
    ":CUSTID "
    "and FILENAME = :FILENAME and DELETED = false";

}  // namespace

// Joins the parts with fixed separators and checks nothing: "2024-01-05", "10:30" and "Finals"
// give "2024-01-05:10:30 Finals". An empty description leaves the trailing space in place.
std::string ArchiveChoiceText(const std::string& ADate, const std::string& ATime,
                              const std::string& Description) {
    return ADate + ":" + ATime + " " + Description;
}

// Runs on a dataset of its own, so the shared datasets of DoruMod keep their rows. The producer
// and event come from the object's current fields, which must be set before the call.
std::vector<ArchiveChoice> TAppObj::ArchiveChoices() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select * from wArchives where ProducerID = :ProducerID and Event = :Event and isProduct = "
        "false "
        "and Finished = true and Archived = true order by EOrder");
    q.ParamByName("ProducerID").SetInteger(ProducerID);
    q.ParamByName("Event").SetInteger(Event);
    q.Open();
    std::vector<ArchiveChoice> choices;
    // The size is tested before each row is added, so the list never exceeds kArchiveSlots. An
    // empty result gives an empty list.
    for (q.First(); !q.Eof() && static_cast<int>(choices.size()) < kArchiveSlots; q.Next()) {
        choices.push_back(
            {ArchiveChoiceText(q.FieldByName("ADate").AsString(), q.FieldByName("ATime").AsString(),
                               q.FieldByName("Description").AsString()),
             q.FieldByName("RndName").AsString()});
    }
    return choices;
}

std::string TAppObj::ArchiveFileListAddress(int32_t ProdID_, int32_t Event_,
                                            const std::string& RndName) const {
    return ArchiveListAddress(DoruMod->Settings().archiveListUrl, ProdID_, Event_, RndName);
}

// The rows land in the shared wVODComments dataset instead of being returned, so a call for
// another event replaces what its readers see, even though the method is const.
void TAppObj::RefreshVODComments(int32_t ProdID_, int32_t Event_) const {
    Requery(
        DoruMod->wVODComments,
        "select * from WVODCOMMENTS where PRODID = :PRODID and EVENT = :EVENT order by COMMENTDATE",
        [&](Dataset& d) {
            d.ParamByName("PRODID").SetInteger(ProdID_);
            d.ParamByName("EVENT").SetInteger(Event_);
        });
}

// Author and name come from CustID and RName, so the account must be loaded first. This does not
// touch wVODComments; call RefreshVODComments afterwards to show the new comment.
void TAppObj::InsertVODComment(int32_t ProdID_, int32_t Event_, const std::string& Comment,
                               const std::string& Directory) const {
    Dataset q(DoruMod->Corvella);
    // CURRENT_TIMESTAMP takes the time from the database, so RefreshVODComments can sort by
    // COMMENTDATE without depending on the clocks of different clients.
    q.SetSQL(
        "insert into WVODCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME, "
        "DIRECTORY) "
        "values (:PRODID, :EVENT, :COMMENT, CURRENT_TIMESTAMP, :CUSTID, :USERNAME, :DIRECTORY)");
    q.ParamByName("PRODID").SetInteger(ProdID_);
    q.ParamByName("EVENT").SetInteger(Event_);
    q.ParamByName("COMMENT").SetString(Comment);
    q.ParamByName("CUSTID").SetInteger(CustID);
    q.ParamByName("USERNAME").SetString(RName);
    q.ParamByName("DIRECTORY").SetString(Directory);
    q.ExecSQL();
}

// Returns the highlights of the current CustID for one file. The query has no order by, so callers
// must not rely on the sequence of the rows.
std::vector<Highlight> TAppObj::ViewerHighlights(int32_t ProdID_, int32_t Event_,
                                                 const std::string& FileName) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(kViewerHighlightsSql);
    q.ParamByName("PRODID").SetInteger(ProdID_);
    q.ParamByName("EVENTID").SetInteger(Event_);
    q.ParamByName("CUSTID").SetInteger(CustID);
    q.ParamByName("FILENAME").SetString(FileName);
    q.Open();
    std::vector<Highlight> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        // The values fill Highlight by position. Three neighbouring ones are floats, so swapping
        // them would still compile but mix up start, end and image positions.
        rows.push_back({q.FieldByName("VIDEONAME").AsString(), q.FieldByName("FILENAME").AsString(),
                        q.FieldByName("STARTPOINTER").AsFloat(),
                        q.FieldByName("ENDPOINTER").AsFloat(),
                        q.FieldByName("IMAGEPOINTER").AsFloat()});
    }
    return rows;
}

// Writes DELETED as false and stores the current CustID, which is what lets ViewerHighlights find
// the row again under the same event and file name. Nothing here looks for an equal row first, so
// two calls send two inserts.
void TAppObj::InsertHighlight(int32_t ProdID_, int32_t Event_, const Highlight& h) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "insert into VIDEOBOOKMARKS (CUSTID, VIDEONAME, FILENAME, STARTPOINTER, ENDPOINTER, "
        "IMAGEPOINTER, "
        "EVENTID, PRODID, DELETED, PUBLIC, CREATEDDATE) values (:CUSTID, :VIDEONAME, :FILENAME, "
        ":STARTPOINTER, "
        ":ENDPOINTER, :IMAGEPOINTER, :EVENTID, :PRODID, false, true, CURRENT_TIMESTAMP)");
    q.ParamByName("CUSTID").SetInteger(CustID);
    q.ParamByName("VIDEONAME").SetString(h.VIDEONAME);
    q.ParamByName("FILENAME").SetString(h.FILENAME);
    q.ParamByName("STARTPOINTER").SetFloat(h.STARTPOINTER);
    q.ParamByName("ENDPOINTER").SetFloat(h.ENDPOINTER);
    q.ParamByName("IMAGEPOINTER").SetFloat(h.IMAGEPOINTER);
    q.ParamByName("EVENTID").SetInteger(Event_);
    q.ParamByName("PRODID").SetInteger(ProdID_);
    q.ExecSQL();
}

// Unlike ViewerHighlights this does not filter on CUSTID or file: the shared VideoBookmarks
// dataset receives the rows of all viewers for the event.
void TAppObj::RefreshVideoBookmarks(int32_t ProdID_, int32_t Event_) const {
    Requery(DoruMod->VideoBookmarks,
            "select * from VIDEOBOOKMARKS where EVENTID = :EVENTID and PRODID = :PRODID",
            [&](Dataset& d) {
                d.ParamByName("EVENTID").SetInteger(Event_);
                d.ParamByName("PRODID").SetInteger(ProdID_);
            });
}
