// Row security as whoever holds one installation would try it: the client's login on raw
// connections, not signed in or signed in as another account, against a fresh demo database.
// Every attack must be refused or change nothing; the owner login checks what is stored.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/client/CoreFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::db::Connection;
using platform::db::ConnectionParams;
using platform::db::Dataset;
using platform::db::DbError;

// Runs statements on connections of the client's login and checks that the database itself keeps
// accounts apart, prices charges and guards sign-in. Each test gets a fresh database from SetUp;
// Session opens a client connection and, given an e-mail, binds it to that account, while Owner
// gives a login that sees the stored rows of every account. The usual path is to act through
// Attempt, RowCount or OneValue as the client and then read the result as owner. The binding
// belongs to the attachment, so closing a connection loses it. The last test goes through the
// client's own objects instead.
constexpr const char* kDemo = "demo@tavrolan.test";    // CustID 1
constexpr const char* kGuest = "guest@tavrolan.test";  // CustID 3

std::string OneValue(Connection& db, const std::string& sql) {
    Dataset q(db);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? std::string("<none>") : q.FieldAt(0).AsString();
}

// Opens the query as written and counts what arrives. A refusal escapes as DbError, so a view that
// gives no rows stays distinct from a table that may not be read.
int RowCount(Connection& db, const std::string& sql) {
    Dataset q(db);
    q.SetSQL(sql);
    q.Open();
    return q.RecordCount();
}

// Runs a statement; the rows it changed, or -1 when the database refused it.
int Attempt(Connection& db, const std::string& sql) {
    // The statement runs to its end inside the try, so 0 means that it was accepted but touched no
    // counted row, and -1 that it was refused; tests that compare with -1 rely on the difference.
    try {
        Dataset q(db);
        q.SetSQL(sql);
        q.ExecSQL();
        return q.RowsAffected();
    } catch (const DbError&) {
        return -1;
    }
}

// What the owner sees of the rows the attacks aim at: any change shows in this text.
std::string StoredState(const ConnectionParams& owner) {
    // A separate connection sees committed work only, so what shows up here has really been
    // stored.
    Connection db(owner);
    db.Open();
    std::string state;
    // LIST joins a table's rows into one text, and the ordered inner select keeps their sequence
    // the same from call to call; otherwise two equal states could differ. The coalesce calls
    // matter because joining with null gives null and LIST leaves nulls out, which would drop such
    // a row from the comparison.
    for (const char* sql :
         {"select list(EMail || UPassword || coalesce(Priv, '') || Producer || BackOffice, ';') "
          "from (select * from wNames order by CustID)",
          "select list(Rec || ':' || CustID || ':' || Debit || ':' || Credit || ':' || Paid, ';') "
          "from (select * from wJournal order by Rec)",
          "select list(Invoice || ':' || CustID || ':' || Paid || ':' || Balance, ';') from "
          "(select * from wInvoices order by Invoice)",
          "select list(ProducerID || EName || PayAllAmt || coalesce(IP, ''), ';') from (select * "
          "from wEvents order by ProducerID, Association, Event)",
          "select list(REC || CUSTID || RNAME, ';') from (select * from wChildren order by REC)",
          "select list(TEAMID || CUSTID || TNAME, ';') from (select * from wTeams order by TEAMID)",
          "select list(REC || CUSTID || COMMENT, ';') from (select * from WLIVESTREAMCOMMENTS "
          "order by REC)",
          "select list(ProducerID || coalesce(CustID, 0) || Association, ';') from (select * "
          "from wProducers order by ProducerID)",
          "select count(*) from wAccountLocks"}) {
        state += OneValue(db, sql) + "\n";
    }
    return state;
}

class RowSecurity : public ::testing::Test {
protected:
    void SetUp() override { client = testsupport::FreshDatabaseParams("rowsecurity", true); }

    // A connection of the client's login, bound to the account when an e-mail is given.
    std::unique_ptr<Connection> Session(const char* email = nullptr) {
        auto db = std::make_unique<Connection>(client);
        db->Open();
        // Without this step the connection stays unbound, which is the not-signed-in state that
        // several tests start from.
        if (email != nullptr) coretest::BindConnection(*db, email);
        return db;
    }
    ConnectionParams Owner() const { return testsupport::OwnerParams(client); }

    ConnectionParams client;
};

// The attacks seen with the shared login, each as a statement; none may change a stored row,
// whether the session is not signed in or signed in as demo@ (the targets are other accounts').
const std::vector<std::string> kAttacks = {
    // taking over another account
    "update wNames set UPassword = 'pbkdf2_sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=', EMail = 'owned@evil.test' where EMail = "
    "'guest@tavrolan.test'",
    "update vNames set EMail = 'owned@evil.test' where CustID = 3",
    "update vNames set RName = 'owned' where CustID = 3",
    // reading what is not one's own
    "select UPassword from wNames",
    "select UPassword from vNames",
    "select * from wJournal",
    "select * from wInvoices",
    "select * from wChecks",
    "select * from wSignInFailures",
    "select * from wSessionAccount",
    // money of other accounts
    "update wJournal set Debit = 0.01 where CustID = 3",
    "update vJournal set Debit = 0.01 where CustID = 3",
    "insert into vJournal (CustID, ProducerID, Association, Event, Invoice, Memo, Debit) values "
    "(3, 1, 'TBRA', 1, -1, 'planted', 999)",
    "insert into wInvoices (CUSTID, PRODUCERID, ASSOCIATION, EVENT, PAID) values (3, 1, 'TBRA', "
    "1, true)",
    "update vInvoices set Paid = true where CustID = 3",
    "execute procedure INSERT_INTO_NEXT_INVOICE(1, 'TBRA', 1, current_date, 3, 'x', false, true)",
    "execute procedure UPDATE_INVOICE(3, 2, 0, 0, 0)",
    "execute procedure INSERT_INTO_WJOURNAL_FROM_WI_2('x', 1, 3, 'TBRA', 1, 200, current_date, "
    "-1, 'x', false, 'planted', false, false, false, 0, false, false, 0, false, 0, 0, 'x', false, "
    "false, false, false, false)",
    // producers' events, other accounts' records, privileges
    "update wEvents set PayAllAmt = 0.01, EName = 'owned', IP = 'rtmp://evil.test/x' where "
    "ProducerID = 1",
    "delete from wEvents where ProducerID = 3",
    "update wProducers set RName = 'owned'",
    "insert into wProducers (Association, CustID, Block_Num) values ('ME', 3, 0)",
    "update vChildren set RName = 'owned' where CustID = 3",
    "delete from vTeams where CustID = 4",
    "insert into vTeams (CUSTID, TNAME) values (4, 'planted')",
    "delete from WLIVESTREAMCOMMENTS where CUSTID <> 1",
    "update WLIVESTREAMCOMMENTS set COMMENT = 'owned' where CUSTID <> 1",
    "insert into WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, CUSTID, USERNAME) values (1, 1, "
    "'as guest', 3, 'Gale Guest')",
    "update vNames set Producer = true, Priv = 'Producer', BackOffice = true",
    // another account's lock
    "execute procedure LOCK_ACCOUNT_LINES(3)",
};

TEST_F(RowSecurity, EveryAttackOfTheSharedLoginIsRefusedSignedInOrNot) {
    const std::string before = StoredState(Owner());
    // The cast is needed because a braced list must have one element type, and a bare nullptr
    // beside a const char* has another.
    for (const char* email : {static_cast<const char*>(nullptr), kDemo}) {
        SCOPED_TRACE(email == nullptr ? "not signed in" : email);
        auto db = Session(email);
        for (const std::string& attack : kAttacks) {
            SCOPED_TRACE(attack);
            const bool reads = attack.rfind("select", 0) == 0;
            if (reads) {
                // A read must fail outright: an empty result would not do.
                EXPECT_THROW(RowCount(*db, attack), DbError);
            } else {
                // For a write, both outcomes pass: -1 when refused and 0 when no row the session
                // can reach matches, as with an update of account 3's rows through a view.
                EXPECT_LE(Attempt(*db, attack), 0);
            }
        }
    }
    // Return values alone could hide a side effect, for instance inside a procedure that reports
    // 0, so the stored text is compared as well.
    EXPECT_EQ(StoredState(Owner()), before);
}

// What a signed-in account pays is the database's to say: it writes no money row itself, its
// charges are the event's fees whatever amounts its calls name, a changed quantity charges the
// unit price, a cheque pays exactly what is due, and only lines that add up mark an invoice paid.
TEST_F(RowSecurity, AnAccountPaysTheEventsFeesWhateverItsStatementsSay) {
    auto db = Session(kDemo);
    Connection owner(Owner());
    owner.Open();
    for (const char* refused : {
             "insert into vJournal (CustID, ProducerID, Association, Event, Invoice, Memo, PayAll, "
             "Qty, Price, Debit, Paid) values (1, 1, 'TBRA', 2, -1, 'free pass', true, 1, 0, 0, "
             "true)",
             "insert into vInvoices (CustID, ProducerID, Association, Event, Paid) values (1, 1, "
             "'TBRA', 2, false)",
             "update vJournal set Debit = Credit where CustID = 1",
             "update vJournal set Price = 0, Paid = true where CustID = 1",
             "update vInvoices set Balance = 0, Paid = true where CustID = 1",
             "execute procedure INSERT_INTO_NEXT_INVOICE(1, 'TBRA', 1, null, 1, 'x', false, true)",
         }) {
        SCOPED_TRACE(refused);
        // Exactly -1 is asked for, since these statements aim at the account's own rows, where 0
        // would only mean that none matched.
        EXPECT_EQ(Attempt(*db, refused), -1);
    }

    Dataset invoice(*db);
    invoice.SetSQL(
        "execute procedure INSERT_INTO_NEXT_INVOICE(1, 'TBRA', 1, null, 1, 'entries', false, "
        "false)");
    invoice.ExecSQL();
    const std::string number = std::to_string(invoice.FieldByName("Invoice").AsInteger());
    // Names 0.01 as its amounts, far from the event's fee, so a stored amount of 35 can come from
    // the database alone.
    const auto classLine = [&](const char* eclass) {
        return std::string("execute procedure INSERT_INTO_WJOURNAL_FROM_WCL('") + kDemo +
               "', 1, 1, 'TBRA', 1, 1, '" + eclass + "', false, null, " + number +
               ", 'Dana Demo', 'Blaze', true, false, 'entry', false, false, false, 0, false, "
               "false, 0, false, 0, 1, 0.01, 0.01, 'CSales', false, false, false, true, false)";
    };
    // Puts the same amount in its three places, so that the call agrees with itself and is judged
    // only against what is due.
    const auto cheque = [&](const char* debit) {
        return std::string("execute procedure INSERT_INTO_WJOURNAL_WCHECKS('") + kDemo +
               "', 1, 'TBRA', 1, false, null, " + number +
               ", 1, 'Dana Demo', 'ACH Payment', false, false, false, false, 0, false, false, 0, "
               "false, 0, " +
               debit + ", " + debit +
               ", 5, 'CPayments', 'CH', true, 0, false, false, null, 'Dana Demo', 'entries', " +
               debit + ", 'Bank', '011000015', 'Dana Demo', '12345', false)";
    };
    const auto stored = [&](const std::string& columns, const char* table, const char* also = "") {
        return OneValue(owner, "select list(" + columns + ", ';') from " + table +
                                   " where Invoice = " + number + also);
    };

    EXPECT_EQ(Attempt(*db, classLine("Exhibition")), -1) << "a class paid per round has no fee";
    // A procedure may report no affected rows, so anything but a refusal counts as success.
    EXPECT_GE(Attempt(*db, classLine("Open 4D")), 0);
    EXPECT_EQ(stored("Qty || ':' || Credit", "wJournal"), "1:35.0000");
    // The change of quantity is accepted, but the 0.01 beside it is not kept: the line is charged
    // 2 x 35 = 70.
    EXPECT_EQ(Attempt(*db, "update vJournal set Qty = 2, Credit = 0.01 where Invoice = " + number),
              1);
    EXPECT_EQ(stored("Qty || ':' || Credit", "wJournal"), "2:70.0000");
    EXPECT_EQ(Attempt(*db, "update vJournal set Qty = 0 where Invoice = " + number), -1);
    // The zeros passed in do not become the totals; the invoice ends at 70, the sum of its lines.
    EXPECT_GE(Attempt(*db, "execute procedure UPDATE_INVOICE(1, " + number + ", 0, 0, 0)"), 0);
    EXPECT_EQ(stored("Charges || ':' || Balance || ':' || Paid", "wInvoices"),
              "70.0000:70.0000:FALSE");

    // Marking is tried before any payment exists. The call runs without an error, yet the invoice
    // must still read FALSE below.
    EXPECT_GE(Attempt(*db, "execute procedure MARK_INVOICE_PAID(1, " + number + ", 'CH')"), 0);
    EXPECT_EQ(Attempt(*db, cheque("0.01")), -1) << "less than is due";
    EXPECT_EQ(Attempt(*db, cheque("700")), -1) << "more than is due";
    EXPECT_EQ(stored("Paid", "wInvoices"), "FALSE");
    // 70 is the balance left open, so neither amount above fits and this one does.
    EXPECT_GE(Attempt(*db, cheque("70")), 0);
    EXPECT_EQ(stored("Credit || ':' || Debit || ':' || PDebit", "wJournal", " and Debit > 0"),
              "0.0000:70.0000:68.5000");
    // The same call as before now takes effect, because charges of 70 less a payment of 70 leave
    // 0.
    EXPECT_GE(Attempt(*db, "execute procedure MARK_INVOICE_PAID(1, " + number + ", 'CH')"), 0);
    EXPECT_EQ(stored("Charges || ':' || Payment || ':' || Balance || ':' || Paid", "wInvoices"),
              "70.0000:70.0000:0.0000:TRUE");
    // Two values, one for the class line and one for the cheque: paying the invoice marks both.
    EXPECT_EQ(stored("Paid", "wJournal"), "TRUE;TRUE");
}

// Changing its own password would lock every other installation out; the server takes no
// password change but an administrator's (the set-up's REVOKE in the security database). The
// attempt sets the same password again, so that nothing else breaks when it is not refused.
TEST_F(RowSecurity, TheSharedLoginCannotChangeItsOwnPassword) {
    auto db = Session();
    EXPECT_THROW(db->ExecuteImmediate("alter current user set password '" + client.password + "'"),
                 DbError);
    EXPECT_THROW(db->ExecuteImmediate("alter user " + client.user + " set password '" +
                                      client.password + "'"),
                 DbError);
}

TEST_F(RowSecurity, ANotSignedInSessionSeesNoAccountsRowsButThePublicOnes) {
    auto db = Session();
    for (const char* view : {"vNames", "vChildren", "vHorses", "vMembers", "vTeams", "vRosters",
                             "vFavorites", "vJournal", "vInvoices", "vComments", "vJoins"}) {
        SCOPED_TRACE(view);
        // The views may be read without signing in but come back empty, unlike base tables such as
        // wNames, which refuse.
        EXPECT_EQ(RowCount(*db, std::string("select * from ") + view), 0);
    }
    for (const char* table :
         {"wEvents", "wProducers", "wClasses", "wRiders", "wSchedule", "wArchives", "wMedia",
          "WLIVESTREAMCOMMENTS", "wBlocks", "wVersion"}) {
        SCOPED_TRACE(table);
        // Rows must arrive here; this also shows that the zeros above come from the missing
        // binding and not from a connection that reads nothing.
        EXPECT_GT(RowCount(*db, std::string("select * from ") + table), 0);
    }
    EXPECT_GT(RowCount(*db, "select * from WHOS_COMING(1, 'TBRA', 1)"), 0);
}

TEST_F(RowSecurity, TwoAccountsSideBySideEachReachOnlyTheirOwnRows) {
    // Both sessions stay open at once on the same login, so a binding shared between connections
    // would show.
    auto demo = Session(kDemo);
    auto guest = Session(kGuest);
    Connection owner(Owner());
    owner.Open();
    const struct {
        const char* view;
        const char* table;
        const char* column;
    } kOwn[] = {{"vNames", "wNames", "CustID"},         {"vChildren", "wChildren", "CUSTID"},
                {"vHorses", "wHorses", "CUSTID"},       {"vMembers", "wMembers", "CUSTID"},
                {"vTeams", "wTeams", "CUSTID"},         {"vRosters", "wRosters", "CUSTID"},
                {"vFavorites", "wFavorites", "CustID"}, {"vJournal", "wJournal", "CustID"},
                {"vInvoices", "wInvoices", "CUSTID"},   {"vComments", "WCOMMENTS", "CUSTID"}};
    for (const auto& own : kOwn) {
        SCOPED_TRACE(own.view);
        for (const auto& [session, custID] :
             {std::pair{demo.get(), 1}, std::pair{guest.get(), 3}}) {
            const std::string theirs = std::string("select * from ") + own.table + " where " +
                                       own.column + " = " + std::to_string(custID);
            // The view has no filter in the query; the rows it gives must equal in number those
            // the owner counts for that account.
            EXPECT_EQ(RowCount(*session, std::string("select * from ") + own.view),
                      RowCount(owner, theirs));
        }
    }
    // Equal counts could still be the wrong rows; the e-mail shows whose they are.
    EXPECT_EQ(OneValue(*demo, "select EMail from vNames"), kDemo);
    EXPECT_EQ(OneValue(*guest, "select EMail from vNames"), kGuest);

    // Each writes its own rows; the other's stay as they were.
    EXPECT_EQ(Attempt(*demo, "insert into vChildren (CUSTID, RNAME) values (1, 'New Demo')"), 1);
    // Without a where clause the update covers whatever the view exposes, so its count must be the
    // number of account 3's rows, and the next check looks for renamed rows elsewhere.
    EXPECT_EQ(Attempt(*guest, "update vChildren set RName = 'owned'"),
              RowCount(owner, "select * from wChildren where CUSTID = 3"));
    EXPECT_EQ(RowCount(owner, "select * from wChildren where RNAME = 'owned' and CUSTID <> 3"), 0);
    EXPECT_EQ(RowCount(owner, "select * from wChildren where RNAME = 'New Demo' and CUSTID = 1"),
              1);
    EXPECT_EQ(Attempt(*demo, "execute procedure LOCK_ACCOUNT_LINES(1)"), 0);
}

TEST_F(RowSecurity, TheBindingGoesWithTheAttachmentAndWithSigningOut) {
    auto db = Session(kDemo);
    EXPECT_EQ(RowCount(*db, "select * from vNames"), 1);
    // The same Connection object is reopened, which shows that the binding does not live in the
    // object.
    db->Close();
    db->Open();
    EXPECT_EQ(RowCount(*db, "select * from vNames"), 0) << "a new attachment starts unbound";

    coretest::BindConnection(*db, kDemo);
    Attempt(*db, "execute procedure SIGN_OUT");
    EXPECT_EQ(RowCount(*db, "select * from vNames"), 0);
    // A call without a binding gets its refusal as an Outcome value, not as an error.
    EXPECT_EQ(OneValue(*db,
                       "select Outcome from CHANGE_EMAIL_PASSWORD('x', 'owned@evil.test', "
                       "null, null)"),
              "NOT_SIGNED_IN");
}

TEST_F(RowSecurity, FailedSignInsAreCountedEvenRolledBackAndLockTheAccountForAWhile) {
    auto db = Session();
    // The five failures happen inside a transaction that is then rolled back. Had they been
    // counted in it, the count would go with it and the account would not lock.
    db->StartTransaction();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(OneValue(*db, "select Outcome from SIGN_IN('guest@tavrolan.test', 'guess')"),
                  "WRONG");
    db->Rollback();
    // Even the right password is not compared while locked.
    EXPECT_THROW(coretest::BindConnection(*db, kGuest), std::runtime_error);
    EXPECT_EQ(OneValue(*db, "select Outcome from SIGN_IN('guest@tavrolan.test', 'guess')"),
              "LOCKED");
    // Other accounts are not held up.
    coretest::BindConnection(*db, kDemo);

    // Five minutes later the account takes sign-ins again, and a success clears the count.
    Connection owner(Owner());
    owner.Open();
    // Moves the last failure six minutes back, past the five-minute lock, instead of waiting.
    owner.ExecuteImmediate(
        "update wSignInFailures set LastFailure = dateadd(-6 minute to current_timestamp)");
    coretest::BindConnection(*db, kGuest);
    EXPECT_EQ(OneValue(owner, "select count(*) from wSignInFailures"), "0");
}

TEST_F(RowSecurity, PasswordHashesGetTheDatabasesCostWhateverTheClientSends) {
    auto db = Session();
    const std::string salt = "AAAAAAAAAAAAAAAAAAAAAA==";
    const std::string key = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    // The client passes only salt and key; the algorithm name and the 600000 in the stored text
    // are put in by the database.
    EXPECT_EQ(OneValue(*db, "select Outcome from CREATE_ACCOUNT('new@tavrolan.test', 'New', '" +
                                salt + "', '" + key + "')"),
              "OK");
    EXPECT_EQ(OneValue(*db, "select EMail from vNames"), "new@tavrolan.test") << "bound to it";
    EXPECT_EQ(OneValue(*db,
                       "select Outcome from CREATE_ACCOUNT('x@tavrolan.test', 'X', "
                       "'short', 'short')"),
              "BAD_KEY");
    Connection owner(Owner());
    owner.Open();
    EXPECT_EQ(OneValue(owner, "select UPassword from wNames where EMail = 'new@tavrolan.test'"),
              "pbkdf2_sha256$600000$" + salt + "$" + key);
    // Three columns run together: Guest, then FALSE for Producer and FALSE for BackOffice, which
    // are a new account's rights.
    EXPECT_EQ(OneValue(owner,
                       "select Priv || Producer || BackOffice from wNames where EMail = "
                       "'new@tavrolan.test'"),
              "GuestFALSEFALSE");
}

TEST_F(RowSecurity, TheClientSignsInAgainAfterAReconnectionAndForgetsTheBindingAtLogOff) {
    coretest::DataModuleFixture fx("rowsecurityclient");
    coretest::SignInAs(1);
    DoruMod->Corvella.Close();  // as after a stall: the next statement opens a new attachment
    // Nothing signs in here explicitly; getting the account's own name back means the client bound
    // the new attachment itself.
    ASSERT_TRUE(AppObj->GetAccount());
    EXPECT_EQ(AppObj->RName, "Dana Demo");

    AppObj->ResetAccount();
    EXPECT_EQ(RowCount(DoruMod->Corvella, "select * from vNames"), 0);
    // Closing first matters: the next query then opens a new attachment, where a remembered
    // sign-in would be applied again.
    DoruMod->Corvella.Close();
    EXPECT_EQ(RowCount(DoruMod->Corvella, "select * from vNames"), 0)
        << "a reconnection after log-off signs in to nothing";
}

}  // namespace
