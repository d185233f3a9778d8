// The account's record lists: each refresh re-programs its shared dataset, opens it and stands
// on the first row.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"

using platform::db::Dataset;

namespace {

// Closes, sets the statement, lets the caller fill the parameters, opens, first row.
template <class FillParams>
void Reload(Dataset& ds, const std::string& sql, FillParams fillParams) {
    ds.Close();
    ds.SetSQL(sql);
    fillParams(ds);
    ds.Open();
    ds.First();
}

void ReloadForAccount(Dataset& ds, const std::string& sql, int32_t custID) {
    Reload(ds, sql, [custID](Dataset& d) { d.ParamByName("CustID").SetInteger(custID); });
}

} // namespace

void TAppObj::RefreshAssocs() {
    Reload(DoruMod->wAssociations,
           "select ASSOCIATION, DESCRIPTION, LOGO from wAssociations order by Association",
           [](Dataset&) {});
}

void TAppObj::RefreshChildren() {
    ReloadForAccount(DoruMod->wChildren,
                     "select * from wChildren where CustID = :CustID order by RName", CustID);
}

void TAppObj::RefreshAnimals() {
    ReloadForAccount(DoruMod->wAnimals,
                     "select * from wHorses where CustID = :CustID order by HORDER", CustID);
}

void TAppObj::RefreshMembers() {
    if (!DoruMod->CVConnected) return;
    ReloadForAccount(DoruMod->wMembers,
                     "select REC, CUSTID, ASSOCIATION, STATE, DISTRICT, MEMBER, HORSE, RANK, "
                     "STATUS, STARTDATE, ENDDATE from wMembers where CustID = :CustID "
                     "order by Association",
                     CustID);
}

// The event row plus the producer's account, which new rows of the list take over.
void TAppObj::RefreshMyEvents() {
    ReloadForAccount(DoruMod->wMyEvents,
                     "select e.*, p.CUSTID from wProducers p join wEvents e on e.ProducerID = "
                     "p.ProducerID where p.CustID = :CustID order by e.BDate desc",
                     CustID);
}

void TAppObj::RefreshRoster() {
    Reload(DoruMod->wRosters,
           "select REC, CUSTID, TEAMID, PLAYER, DOB, RANK, ADDED, DROPPED, HITS, RUNS, POS, BO, "
           "PLAYERID, EMAIL, TCLASS from wRosters where CustID = :CustID and TeamID = :TeamID "
           "order by Player",
           [this](Dataset& d) {
               d.ParamByName("CustID").SetInteger(CustID);
               d.ParamByName("TeamID").SetInteger(TeamID);
           });
}

void TAppObj::RefreshTeams() {
    ReloadForAccount(DoruMod->wTeams,
                     "select * from wTeams where CustID = :CustID order by TName", CustID);
}
