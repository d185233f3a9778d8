// The account's record lists: each refresh re-programs its shared dataset, opens it and stands
// on the first row.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/core/SharedRequery.h"

using platform::db::Dataset;

namespace {

// Serves the lists whose only parameter is the account's. A statement with a further parameter has
// to call Requery with its own binder, as RefreshRoster does for :TeamID.
void ReloadForAccount(Dataset& ds, const std::string& sql, const TAppObj& app) {
    Requery(ds, sql, [&app](Dataset& d) { BindAccount(d, app); });
}

}  // namespace

// The associations are the same for every account, so nothing is bound, and log-off leaves this
// dataset out of the ones it closes.
void TAppObj::RefreshAssocs() {
    Requery(DoruMod->wAssociations,
            "select ASSOCIATION, DESCRIPTION, LOGO from wAssociations order by Association");
}

void TAppObj::RefreshChildren() {
    ReloadForAccount(DoruMod->wChildren,
                     "select * from vChildren where CustID = :CustID order by RName", *this);
}

void TAppObj::RefreshAnimals() {
    ReloadForAccount(DoruMod->wAnimals,
                     "select * from vHorses where CustID = :CustID order by HORDER", *this);
}

// Goes through RequeryWhenConnected and drops its result, so unlike with RefreshFavorites the
// caller gets no answer back.
void TAppObj::RefreshMembers() {
    RequeryWhenConnected(DoruMod->wMembers,
                         "select REC, CUSTID, ASSOCIATION, STATE, DISTRICT, MEMBER, HORSE, RANK, "
                         "STATUS, STARTDATE, ENDDATE from vMembers where CustID = :CustID "
                         "order by Association",
                         [this](Dataset& d) { BindAccount(d, *this); });
}

// The event row plus the producer's account, which new rows of the list take over.
void TAppObj::RefreshMyEvents() {
    // Filtering on the producer's account rather than on ProducerID lists the events of all
    // producer rows the account has. A producer without events adds no row.
    ReloadForAccount(DoruMod->wMyEvents,
                     "select e.*, p.CUSTID from wProducers p join wEvents e on e.ProducerID = "
                     "p.ProducerID where p.CustID = :CustID order by e.BDate desc",
                     *this);
}

void TAppObj::RefreshRoster() {
    Requery(DoruMod->wRosters,
            "select REC, CUSTID, TEAMID, PLAYER, DOB, RANK, ADDED, DROPPED, HITS, RUNS, POS, BO, "
            "PLAYERID, EMAIL, TCLASS from vRosters where CustID = :CustID and TeamID = :TeamID "
            "order by Player",
            [this](Dataset& d) {
                // The account is bound along with the team, so a TeamID left over from another
                // account finds no players. TeamID must be set before the call; ResetAccount puts
                // it back to 0.
                BindAccount(d, *this);
                d.ParamByName("TeamID").SetInteger(TeamID);
            });
}

void TAppObj::RefreshTeams() {
    ReloadForAccount(DoruMod->wTeams, "select * from vTeams where CustID = :CustID order by TName",
                     *this);
}
