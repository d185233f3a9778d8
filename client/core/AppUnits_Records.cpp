// Deleting the account's family members, animals and teams, and the choices of the team editor.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"

using platform::db::Dataset;

namespace {

// Deletes the account's row of `table` with that REC; a row never posted (REC 0) is left alone.
int DeleteAccountRow(const TAppObj& app, const char* table, int32_t Rec) {
    if (Rec <= 0) return 0;
    Dataset q(DoruMod->Corvella);
    q.SetSQL(std::string("delete from ") + table + " where REC = :REC and CUSTID = :CUSTID");
    q.ParamByName("REC").SetInteger(Rec);
    BindAccount(q, app);
    q.ExecSQL();
    return q.RowsAffected();
}

std::vector<std::string> FirstColumn(Dataset& q) {
    std::vector<std::string> values;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) values.push_back(q.FieldAt(0).AsString());
    return values;
}

}  // namespace

int TAppObj::DeleteChild(int32_t Rec) const {
    return DeleteAccountRow(*this, "VCHILDREN", Rec);
}

int TAppObj::DeleteAnimal(int32_t Rec) const {
    return DeleteAccountRow(*this, "VHORSES", Rec);
}

// The team and its roster together, so that no player row is left behind without its team.
int TAppObj::DeleteTeam() const {
    platform::db::Connection& db = DoruMod->Corvella;
    db.StartTransaction();
    try {
        Dataset team(db);
        team.SetSQL("delete from vTeams where CustID = :CustID and TeamID = :TeamID");
        BindAccount(team, *this);
        team.ParamByName("TeamID").SetInteger(TeamID);
        team.ExecSQL();
        const int deleted = team.RowsAffected();
        if (deleted > 0) {
            Dataset roster(db);
            roster.SetSQL("delete from vRosters where CustID = :CustID and TeamID = :TeamID");
            BindAccount(roster, *this);
            roster.ParamByName("TeamID").SetInteger(TeamID);
            roster.ExecSQL();
        }
        db.Commit();
        return deleted;
    } catch (...) {
        db.Rollback();
        throw;
    }
}

std::vector<std::string> TAppObj::SportNames() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select App from wApps order by App");
    return FirstColumn(q);
}

std::vector<std::string> TAppObj::SportClasses(const std::string& App_) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select EClass from wAppClasses where App = :App order by EClass");
    q.ParamByName("App").SetString(App_);
    return FirstColumn(q);
}
