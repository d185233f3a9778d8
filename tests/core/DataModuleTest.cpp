// The data module against the real database and echo service: connecting, the after-insert
// handlers and the invoice scroll handler.

#include "tests/os/LoopbackServer.h"
#include "tests/support/client/CoreFixture.h"

#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

namespace {

class DataModule : public ::testing::Test {
protected:
    void SetUp() override { fx = std::make_unique<coretest::DataModuleFixture>("datamodule"); }
    void TearDown() override { fx.reset(); }
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

TEST_F(DataModule, InitCVConnectsAndLoadsTheCompanyDefaults) {
    DoruMod->wChildren.Open();
    EXPECT_TRUE(DoruMod->InitCV());
    EXPECT_TRUE(DoruMod->CVConnected);
    EXPECT_FALSE(DoruMod->wChildren.Active()) << "reconnecting closes the open datasets";
    EXPECT_EQ(AppObj->DefaultCompanyLoaded, "tavrolan");
    EXPECT_EQ(AppObj->Bill_Min.ToString(), "1.5000");
    EXPECT_EQ(AppObj->BankFees, "BankFees");
    EXPECT_TRUE(fx->dialogs->Shown().empty());
}

TEST_F(DataModule, InitCVWithoutTheEchoLeavesTheConnectionAlone) {
    struct Case {
        const char* name;
        std::vector<unsigned char> answer;  // empty: nothing listens
        std::vector<std::string> messages;
    };
    const std::vector<unsigned char> wrong = {'h', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0};
    const Case cases[] = {
        {"no echo service", {}, {"There is no access to the internet!"}},
        {"another answer", wrong, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx->dialogs->Clear();
        std::unique_ptr<testenv::LoopbackServer> server;
        int port = coretest::ClosedLoopbackPort();
        if (!c.answer.empty()) {
            server = std::make_unique<testenv::LoopbackServer>([&](testenv::PeerConnection& peer) {
                peer.Read(10);
                peer.Send(c.answer);
            });
            port = server->Port();
        }
        const_cast<InstallSettings&>(DoruMod->Settings()).echoPort = port;
        DoruMod->wChildren.Open();
        EXPECT_FALSE(DoruMod->InitCV());
        EXPECT_FALSE(DoruMod->CVConnected);
        EXPECT_TRUE(DoruMod->wChildren.Active()) << "the connection is not touched";
        EXPECT_EQ(fx->dialogs->Texts(), c.messages);
        DoruMod->wChildren.Close();
    }
}

TEST_F(DataModule, NewFamilyMembersAnimalsMembershipsAndTeamsBelongToTheAccount) {
    coretest::SignInAs(4);  // coach@, whose team 1 is: a roster line goes to one's own team only
    AppObj->TeamID = 1;
    struct Case {
        platform::db::Dataset* dataset;
        const char* nameColumn;
        const char* table;
    };
    const Case cases[] = {
        {&DoruMod->wChildren, "RName", "wChildren"}, {&DoruMod->wAnimals, "Horse", "wHorses"},
        {&DoruMod->wMembers, "Member", "wMembers"},  {&DoruMod->wTeams, "TName", "wTeams"},
        {&DoruMod->wRosters, "Player", "wRosters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        platform::db::Dataset& ds = *c.dataset;
        ds.Open();
        ds.Append();
        EXPECT_EQ(ds.FieldByName("CustID").AsInteger(), 4);
        ds.FieldByName(c.nameColumn).SetString("Added in test");
        ds.Post();
        EXPECT_EQ(fx->CountRows(std::string("select * from ") + c.table + " where CustID = 4 and " +
                                c.nameColumn + " = 'Added in test'"),
                  1);
        ds.Close();
    }
    DoruMod->wRosters.Open();
    DoruMod->wRosters.Append();
    EXPECT_EQ(DoruMod->wRosters.FieldByName("TeamID").AsInteger(), 1);
    DoruMod->wRosters.Cancel();
}

TEST_F(DataModule, OwnEventsGetTheAccountsProducerRowAndTheNextNumber) {
    coretest::SignInAs(2);  // an account without an own producer row in the demo data
    ASSERT_EQ(fx->CountRows("select * from wProducers where CustID = 2 and Association = 'ME'"), 0);
    platform::db::Dataset& ds = DoruMod->wMyEvent;
    ds.SetSQL("select * from wEvents where ProducerID = -1");
    ds.Open();

    ds.Append();
    const int producer = AppObj->ProducerID;
    EXPECT_GT(producer, 0);
    EXPECT_EQ(AppObj->Event, 1);
    EXPECT_EQ(ds.FieldByName("Association").AsString(), "ME");
    EXPECT_TRUE(ds.FieldByName("Broadcast").AsBoolean());
    EXPECT_TRUE(ds.FieldByName("Schedule").AsBoolean());
    ds.FieldByName("EName").SetString("My first own event");
    ds.Post();

    ds.Append();
    EXPECT_EQ(AppObj->ProducerID, producer) << "the producer row is reused";
    EXPECT_EQ(AppObj->Event, 2);
    ds.FieldByName("EName").SetString("My second own event");
    ds.Post();

    EXPECT_EQ(fx->CountRows("select * from wProducers where CustID = 2 and Association = 'ME'"), 1);
    EXPECT_EQ(fx->CountRows("select * from wEvents where Association = 'ME' and ProducerID = " +
                            std::to_string(producer)),
              2);
}

TEST_F(DataModule, OpeningTheInvoiceListCopiesTheFirstInvoiceAtOnce) {
    coretest::SignInAs(1);
    platform::db::Dataset& ds = DoruMod->wInvoices;
    ds.SetSQL(ds.SQL() + " where CustID = 1 order by Invoice");
    ds.Open();
    ASSERT_GE(ds.RecordCount(), 2);
    EXPECT_EQ(AppObj->Invoice, 1);
    EXPECT_EQ(AppObj->ICharges.ToString(), "61.5000");
    EXPECT_EQ(AppObj->IBalance.ToString(), "0.0000");
    EXPECT_TRUE(AppObj->IPaid);
    ds.Next();
    EXPECT_EQ(AppObj->Invoice, 2);
}

}  // namespace

namespace {

std::string OneValue(platform::db::Connection& c, const std::string& sql) {
    platform::db::Dataset q(c);
    q.SetSQL(sql);
    q.Open();
    return q.FieldAt(0).AsString();
}

// The installation's login is the client's own: it works with the service data and procedures
// over an encrypted wire, and can neither create nor drop anything.
TEST(ClientLogin, UsesTheDataOverAnEncryptedWireButCreatesAndDropsNothing) {
    coretest::DataModuleFixture fx("clientlogin");
    platform::db::Connection& db = DoruMod->Corvella;
    EXPECT_NE(fx.settings.dbUser, testsupport::OwnerParams(fx.db).user)
        << "the settings file holds the owner's login";
    EXPECT_EQ(OneValue(db, "select rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') from rdb$database"),
              "TRUE");

    // The accounts' tables only through the views of the signed-in account's rows.
    EXPECT_THROW(OneValue(db, "select count(*) from wNames"), platform::db::DbError);
    coretest::SignInAs(1);
    EXPECT_EQ(OneValue(db, "select count(*) from vNames"), "1");
    db.ExecuteImmediate("update vNames set RName = RName where CustID = 1");
    platform::db::Dataset procedure(db);
    procedure.SetSQL("select * from CHECK_EMAIL_INUSE('demo@tavrolan.test')");
    procedure.Open();
    EXPECT_FALSE(procedure.IsEmpty());

    for (const char* ddl :
         {"create table INTRUDER (A integer)", "drop table wNames", "alter table wNames drop RName",
          "create procedure INTRUDER_P as begin end", "drop procedure CHECK_EMAIL_INUSE",
          "create user INTRUDER_U password 'x'", "grant select on wNames to public"}) {
        SCOPED_TRACE(ddl);
        EXPECT_THROW(db.ExecuteImmediate(ddl), platform::db::DbError);
        db.Close();
        db.Open();
    }
    platform::db::Connection owner(testsupport::OwnerParams(fx.db));
    owner.Open();
    EXPECT_NE(OneValue(owner, "select count(*) from wNames"), "0");
    EXPECT_EQ(OneValue(db, "select count(*) from vNames"), "1") << "signed in again on reopening";
}

}  // namespace
