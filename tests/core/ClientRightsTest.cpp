// The client's database login, which every installation carries: what it may do in the service
// database, read from the system tables, against the table below. An extra right fails here; a
// missing one fails the screens' own tests, which run with this login. The update tables and the
// server blocks, which decide what every installation runs and where its streams go, are tried
// for writing and must refuse.

#include "tests/support/TestDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Query;

// Object -> its rights as the system tables spell them (S select, I insert, U update, D delete,
// X execute, G usage), in that order.
using Rights = std::map<std::string, std::string>;

const Rights& ExpectedRights() {
    static const Rights expected = {
        // read only: the update tables, the server blocks and what no screen writes
        {"WAPPCLASSES", "S"},
        {"WAPPS", "S"},
        {"WARCHIVES", "S"},
        {"WASSOCIATIONS", "S"},
        {"WBLOCKS", "S"},
        {"WCLASSES", "S"},
        {"WCLASSESDET", "S"},
        {"WDEFAULTS", "S"},
        {"WFIELDCAMS", "S"},
        {"WFIELDS", "S"},
        {"WFORMATS", "S"},
        {"WITEMS", "S"},
        {"WMEDIA", "S"},
        {"WRIDERS", "S"},
        {"WROUNDCHANGES", "S"},
        {"WSCHEDULE", "S"},
        {"WUPDATES", "S"},
        {"WUPDATESDET", "S"},
        {"WVERSION", "S"},
        {"WVERSIONDET", "S"},
        // written by a screen
        {"VIDEOBOOKMARKS", "SI"},
        {"WCOMMENTS", "SIU"},
        {"WVODCOMMENTS", "SI"},
        {"WLIVESTREAMCOMMENTS", "SIUD"},
        {"WCHILDREN", "SIUD"},
        {"WEVENTS", "SIUD"},
        {"WFAVORITES", "SID"},
        {"WHORSES", "SIUD"},
        {"WINVOICES", "SID"},  // updated only by the procedures
        {"WJOINS", "SID"},
        {"WJOURNAL", "SIUD"},
        {"WMEMBERS", "SIUD"},
        {"WNAMES", "SIU"},
        {"WPRODUCERS", "SI"},
        {"WROSTERS", "SIUD"},
        {"WTEAMS", "SIUD"},
        // procedures
        {"CHECK_EMAIL_INUSE", "X"},
        {"SHOWCLASSES_ROUNDS", "X"},
        {"GET_NEXT_EORDER_FROM_WJOURNAL", "X"},
        {"INSERT_INTO_WJOURNAL_FROM_WCL", "X"},
        {"INSERT_INTO_WJOURNAL_FROM_WDET", "X"},
        {"INSERT_INTO_WJOURNAL_FROM_WI_1", "X"},
        {"INSERT_INTO_WJOURNAL_FROM_WI_2", "X"},
        {"INSERT_INTO_WJOURNAL_FROM_WI_3", "X"},
        {"INSERT_INTO_NEXT_INVOICE", "X"},
        {"UPDATE_INVOICE", "X"},
        {"INSERT_INTO_WJOURNAL_WCHECKS", "X"},
        {"LOCK_ACCOUNT_LINES", "X"},
        {"MARK_INVOICE_PAID", "X"},
        // exceptions the money rules raise
        {"E_PAID_LINE", "G"},
        {"E_PAID_INVOICE", "G"},
        {"E_ONCE_PER_EVENT", "G"},
        {"E_PASS_BOUGHT", "G"},
        {"E_ACCOUNT_BUSY", "G"},
    };
    return expected;
}

class ClientRights : public ::testing::Test {
protected:
    void SetUp() override {
        client = testsupport::FreshDatabaseParams("rights", true);
        owner = testsupport::OwnerParams(client);
        ASSERT_NE(client.user, owner.user) << "the set-up has no client login of its own";
    }

    platform::db::ConnectionParams client, owner;
};

TEST_F(ClientRights, TheSystemTablesHoldExactlyTheExpectedRights) {
    Connection db(owner);
    db.Open();
    Query q(db);
    // Rights on whole objects and on single columns alike; any grant option is a right too.
    q.SetSQL(
        "select trim(RDB$RELATION_NAME) as OBJ, trim(RDB$PRIVILEGE) as PRIV, RDB$GRANT_OPTION as "
        "OPT, RDB$FIELD_NAME as FLD from RDB$USER_PRIVILEGES where RDB$USER = :U and "
        "RDB$USER_TYPE = 8");
    q.ParamByName("U").SetString(client.user);
    q.Open();
    Rights found;
    const std::string order = "SIUDXG";
    for (; !q.Eof(); q.Next()) {
        const std::string object = q.FieldByName("OBJ").AsString();
        const std::string right = q.FieldByName("PRIV").AsString();
        EXPECT_EQ(q.FieldByName("OPT").AsInteger(), 0) << right << " on " << object;
        EXPECT_TRUE(q.FieldByName("FLD").IsNull()) << right << " on a column of " << object;
        ASSERT_NE(order.find(right), std::string::npos) << right << " on " << object;
        std::string& rights = found[object];
        if (rights.find(right) == std::string::npos) rights += right;
    }
    for (auto& [object, rights] : found) {
        std::sort(rights.begin(), rights.end(),
                  [&](char a, char b) { return order.find(a) < order.find(b); });
    }
    for (const auto& [object, rights] : found) {
        const auto expected = ExpectedRights().find(object);
        EXPECT_NE(expected, ExpectedRights().end()) << rights << " on " << object << " is extra";
        if (expected != ExpectedRights().end()) {
            EXPECT_EQ(rights, expected->second) << object;
        }
    }
    for (const auto& [object, rights] : ExpectedRights()) {
        EXPECT_TRUE(found.count(object)) << rights << " on " << object << " is missing";
    }
}

TEST_F(ClientRights, UpdateTablesServerBlocksAndTheDatabasesOwnRowsRefuseTheClientsWrites) {
    const char* const writes[] = {
        "insert into wVersion (App, Version) values ('TVRapp', 999999)",
        "update wVersion set Version = 999999",
        "delete from wVersion",
        "insert into wVersionDet (App, Rec, Version, fSource, fDest) values ('TVRapp', 99, 1, "
        "'evil.zip', 'tavrolan')",
        "update wVersionDet set fSource = 'evil.zip'",
        "delete from wVersionDet",
        "insert into wUpdates (Rec) values (99)",
        "update wUpdates set FVERSION = 999999",
        "delete from wUpdates",
        "insert into wUpdatesDet (KeyRec, Rec, SQLtext) values (99, 1, 'drop table kxVersion')",
        "update wUpdatesDet set SQLtext = 'drop table kxVersion'",
        "delete from wUpdatesDet",
        "insert into wBlocks (Block) values (99)",
        "update wBlocks set Media_Host = '203.0.113.1'",
        "delete from wBlocks",
        "insert into wAccountLocks (CustID) values (99)",
        "update wAccountLocks set Taken = 0",
        "delete from wAccountLocks",
        "insert into wChecks (CUSTID, Amount) values (1, 1)",
        "delete from wChecks",
        "update wInvoices set Paid = TRUE",
    };
    Connection db(client);
    db.Open();
    for (const char* sql : writes) {
        db.StartTransaction();
        try {
            db.ExecuteImmediate(sql);
            ADD_FAILURE() << "the client's login may: " << sql;
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find("no permission"), std::string::npos)
                << sql << ": " << e.what();
        }
        db.Rollback();
    }
    // The account lock is still taken through its procedure, which holds the rights itself.
    db.StartTransaction();
    EXPECT_NO_THROW(db.ExecuteImmediate("execute procedure LOCK_ACCOUNT_LINES(1)"));
    db.Rollback();
}

}  // namespace
