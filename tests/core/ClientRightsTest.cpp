// The client's database login, which every installation carries: what it may do in the service
// database, read from the system tables, against the table below. An extra right fails here; a
// missing one fails the screens' own tests, which run with this login. The update tables and the
// server blocks, which decide what every installation runs and where its streams go, are tried
// for writing and must refuse; the account lock is taken only for the signed-in account.

#include "tests/support/TestDatabase.h"
#include "tests/support/client/CoreFixture.h"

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

// The columns of one's own account row that the client's login may change (nothing else of that
// row, neither the e-mail and password nor the privileges): rights on single columns are listed
// as "OBJECT.COLUMN".
const char* const kOwnNamesColumns[] = {
    "RNAME",   "ADDRESS",         "ADDRESS2",    "CITY",       "STATE",        "ZIP",
    "COUNTRY", "PHONE",           "BANK_NAME",   "BANK_ROUTE", "ACCOUNT_NAME", "ACCOUNT_NUMBER",
    "SAVINGS", "USE_CATEGORY",    "ECATEGORY",   "ETYPE",      "USE_LOCATION", "ECITY",
    "ESTATE",  "USE_ASSOCIATION", "EASSOCIATION"};

// Of one's own journal lines the columns the invoice screens and the payment change.
const char* const kOwnJournalColumns[] = {"INVOICE", "HORSE", "QTY", "CARRY", "CREDIT"};

const Rights& ExpectedRights() {
    static const Rights expected = [] {
        Rights rights = {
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
            // public tables a screen writes as the signed-in account (their triggers refuse a
            // row of another account)
            {"VIDEOBOOKMARKS", "SI"},
            {"WVODCOMMENTS", "SI"},
            {"WLIVESTREAMCOMMENTS", "SIUD"},
            {"WEVENTS", "SIUD"},
            {"WPRODUCERS", "SI"},
            // the signed-in account's own rows, only through their views
            {"VCHILDREN", "SIUD"},
            {"VCOMMENTS", "SIU"},
            {"VFAVORITES", "SID"},
            {"VHORSES", "SIUD"},
            {"VINVOICES", "SD"},  // written only by the procedures
            {"VJOINS", "SID"},
            {"VJOURNAL", "SD"},
            {"VMEMBERS", "SIUD"},
            {"VNAMES", "S"},
            {"VROSTERS", "SIUD"},
            {"VTEAMS", "SIUD"},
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
            {"BUY_PASS", "X"},
            // the session's binding to its account
            {"PASSWORD_COST", "X"},
            {"SIGN_IN_SALTS", "X"},
            {"SIGN_IN", "X"},
            {"SIGN_OUT", "X"},
            {"SESSION_SALT", "X"},
            {"CREATE_ACCOUNT", "X"},
            {"CHANGE_EMAIL_PASSWORD", "X"},
            {"WHOS_COMING", "X"},
            // functions the views' conditions call
            {"SESSION_CUSTID", "X"},
            {"OWNER_SESSION", "X"},
            {"SESSION_OWNS", "X"},
            {"SESSION_OWNS_PRODUCER", "X"},
            // exceptions the money rules and the row security raise
            {"E_PAID_LINE", "G"},
            {"E_PAID_INVOICE", "G"},
            {"E_ONCE_PER_EVENT", "G"},
            {"E_PASS_BOUGHT", "G"},
            {"E_ACCOUNT_BUSY", "G"},
            {"E_NOT_SIGNED_IN", "G"},
            {"E_NOT_OFFERED", "G"},
            {"E_NOT_DUE", "G"},
            {"E_BAD_QUANTITY", "G"},
        };
        for (const char* column : kOwnNamesColumns) rights[std::string("VNAMES.") + column] = "U";
        for (const char* column : kOwnJournalColumns)
            rights[std::string("VJOURNAL.") + column] = "U";
        return rights;
    }();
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
        "OPT, trim(RDB$FIELD_NAME) as FLD from RDB$USER_PRIVILEGES where RDB$USER = :U and "
        "RDB$USER_TYPE = 8");
    q.ParamByName("U").SetString(client.user);
    q.Open();
    Rights found;
    const std::string order = "SIUDXG";
    for (; !q.Eof(); q.Next()) {
        const std::string object =
            q.FieldByName("OBJ").AsString() +
            (q.FieldByName("FLD").IsNull() ? "" : "." + q.FieldByName("FLD").AsString());
        const std::string right = q.FieldByName("PRIV").AsString();
        EXPECT_EQ(q.FieldByName("OPT").AsInteger(), 0) << right << " on " << object;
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
    // The account lock is taken only through its procedure, which holds the rights itself, and
    // only the signed-in account's own: not signed in, nobody's.
    auto lock = [&](int custID) {
        db.StartTransaction();
        try {
            db.ExecuteImmediate("execute procedure LOCK_ACCOUNT_LINES(" + std::to_string(custID) +
                                ")");
            db.Rollback();
            return std::string("taken");
        } catch (const DbError& e) {
            db.Rollback();
            return std::string(e.what());
        }
    };
    const std::string refused = "not signed in to the account of that row";
    EXPECT_NE(lock(1).find(refused), std::string::npos) << lock(1);
    EXPECT_NE(lock(3).find(refused), std::string::npos) << lock(3);
    coretest::BindConnection(db, "demo@tavrolan.test");
    EXPECT_EQ(lock(1), "taken");
    EXPECT_NE(lock(3).find(refused), std::string::npos) << lock(3);
}

}  // namespace
