// One account signed in on two computers: this one is the client's code (AppObj on its data
// module), the other a connection of its own with the client's login that writes between this
// one's read and its write. Nothing paid may change, be lost or be charged twice, and the loser
// is told in plain words. Demo database: account 1 holds open lines 6-10 of event 1/TBRA/1 and
// paid invoices 1 (lines 1-4) and 2 (the pass of 3/HDS/1).

#include "tests/support/TestDatabase.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/OtherComputer.h"
#include "tests/support/client/StatementLog.h"

#include "client/core/AccountEdits.h"
#include "client/core/BankCheck.h"
#include "client/core/BillingRules.h"
#include "client/core/ChangedElsewhere.h"
#include "client/core/RegistrationEntry.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace platform::db {
inline void PrintTo(const Currency& value, std::ostream* os) {
    *os << value.ToString();
}
}  // namespace platform::db

using platform::db::Connection;
using platform::db::Currency;
using platform::db::Dataset;
using platform::db::DbError;

namespace {

Currency Money(const char* text) {
    return Currency::Parse(text);
}

using coretest::OtherComputer;

class TwoComputers : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<coretest::DataModuleFixture>("twocomputers");
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
        AppObj->Email = coretest::kDemoEmail;
        AppObj->RName = "Dana Demo";
        AppObj->Bill_Min = Money("1.50");
        AppObj->BankFees = "BankFees";
        AppObj->CPayments = "CPayments";
        AppObj->Sales = "Sales";
        AppObj->FSales = "FSales";
        AppObj->CSales = "CSales";
        AppObj->PWSales = "PWSales";
        AppObj->ProducerID = 1;
        AppObj->Association = "TBRA";
        AppObj->Event = 1;
        AppObj->EName = "Spring Barrel Classic";
        other = std::make_unique<OtherComputer>(fx->db);
    }
    void TearDown() override {
        other.reset();
        fx.reset();
    }

    std::string Stored(const std::string& sql) const {
        // The owner reads what is stored, the cheques too (not the client's to read).
        Connection db(testsupport::OwnerParams(fx->db));
        db.Open();
        Dataset q(db);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? std::string("(none)") : q.FieldAt(0).AsString();
    }
    int Count(const std::string& where) const {
        return std::stoi(Stored("select count(*) from wJournal where " + where));
    }
    // Runs a write of this computer; what the user is told when it loses.
    template <class Fn>
    std::string LoserIsTold(Fn&& write) {
        try {
            write();
        } catch (const std::exception&) {
            return ChangedElsewhereWords(std::current_exception());
        }
        return "(not refused)";
    }
    // The other computer's cheque of this amount for the account's invoice of event 1/TBRA/n.
    static std::string Cheque(int invoice, const char* amount, int event = 1) {
        return "execute procedure INSERT_INTO_WJOURNAL_WCHECKS('demo@tavrolan.test', 1, 'TBRA', " +
               std::to_string(event) + ", FALSE, NULL, " + std::to_string(invoice) +
               ", 1, 'Dana Demo', 'ACH Payment', FALSE, FALSE, FALSE, FALSE, 0, FALSE, FALSE, 0, "
               "FALSE, 0, 0, " +
               amount +
               ", 0, 'CPayments', 'CH', TRUE, 0, FALSE, FALSE, NULL, 'Dana Demo', "
               "'Other', " +
               amount + ", 'Demo Savings Bank', '011000015', 'Dana Demo', '0000123456', FALSE)";
    }
    // The demo's cheque of the amount the payment screen shows.
    static ChequePayment DemoCheque(Currency shown) {
        ChequePayment payment;
        payment.Bank = {"Demo Savings Bank", "011000015", "Dana Demo", "0000123456", false};
        payment.AmountShown = shown;
        return payment;
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
    std::unique_ptr<OtherComputer> other;
};

constexpr const char* kPaidElsewhere = "This invoice was just paid on another computer.";
constexpr const char* kChangedElsewhere =
    "This was just changed on another computer. The screen now shows it as it is.";

TEST_F(TwoComputers, AStaleScreenCannotChangeAPaidLine) {
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    Dataset& journal = DoruMod->wJournal;
    ASSERT_TRUE(journal.Locate({"Rec"}, {6}));
    const int paid = other->PaysTheOpenLines();

    journal.Edit();
    journal.FieldByName("Qty").SetInteger(3);
    journal.FieldByName("Credit").SetCurrency(Money("105"));
    EXPECT_EQ(LoserIsTold([&] { journal.Post(); }), kChangedElsewhere);
    EXPECT_EQ(Stored("select Qty from wJournal where Rec = 6"), "1");
    EXPECT_EQ(Stored("select Credit from wJournal where Rec = 6"), "35");

    // Viewing the paid invoice afterwards writes nothing: its balance stays 0.
    coretest::StatementLog log(DoruMod->Corvella);
    AppObj->Invoice = paid;
    AppObj->RefreshInvoices(true, false, false);
    AppObj->RefreshInvoice();
    EXPECT_EQ(log.Count("update"), 0);
    EXPECT_EQ(Stored("select Balance from wInvoices where Invoice = " + std::to_string(paid)), "0");
    EXPECT_EQ(AppObj->IBalance, Money("0"));
}

TEST_F(TwoComputers, AnOpenLineEditedMeanwhileIsNotOverwritten) {
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    Dataset& journal = DoruMod->wJournal;
    ASSERT_TRUE(journal.Locate({"Rec"}, {6}));
    other->Run("update vJournal set Carry = TRUE where Rec = 6");

    journal.Edit();
    journal.FieldByName("Qty").SetInteger(2);
    EXPECT_EQ(LoserIsTold([&] { journal.Post(); }), kChangedElsewhere);
    EXPECT_EQ(Stored("select Qty from wJournal where Rec = 6"), "1");
    EXPECT_EQ(Stored("select Carry from wJournal where Rec = 6"), "True");
}

TEST_F(TwoComputers, AStaleDeleteLeavesThePaidInvoiceWhole) {
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    ASSERT_TRUE(DoruMod->wJournal.Locate({"Rec"}, {6}));  // the race entry, paired with 8
    const JournalLineRef line = AppObj->CurrentJournalLine();
    const std::string paid = std::to_string(other->PaysTheOpenLines());

    EXPECT_EQ(LoserIsTold([&] { AppObj->DeleteJournalLine(line); }), kPaidElsewhere);
    EXPECT_EQ(Count("Invoice = " + paid), 6);  // the five lines and the payment
    EXPECT_EQ(Stored("select sum(Credit) - sum(Debit) from wJournal where Invoice = " + paid), "0");

    // Deleted meanwhile instead: told so, nothing else goes.
    fx->Execute(
        "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice) "
        "values (40, 1, 1, 'TBRA', 1, -1)");
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    ASSERT_TRUE(DoruMod->wJournal.Locate({"Rec"}, {40}));
    const JournalLineRef gone = AppObj->CurrentJournalLine();
    other->Run("delete from vJournal where Rec = 40");
    EXPECT_EQ(LoserIsTold([&] { AppObj->DeleteJournalLine(gone); }),
              "This line was just deleted on another computer.");
}

TEST_F(TwoComputers, DeletingTheOpenLinesAfterTheyWerePaidDeletesNothing) {
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    const int paid = other->PaysTheOpenLines();
    EXPECT_EQ(LoserIsTold([&] { AppObj->DeleteOpenLines(); }),
              "These charges were just paid or deleted on another computer.");
    EXPECT_EQ(Count("Invoice = " + std::to_string(paid)), 6);
}

TEST_F(TwoComputers, AStalePaymentScreenPaysNothing) {
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    ChequePayment payment = DemoCheque(AppObj->IBalance);
    ASSERT_EQ(payment.AmountShown, Money("101.5"));
    other->PaysTheOpenLines();
    const std::string invoices = Stored("select count(*) from wInvoices");

    // Pressed again after the first answer too: still nothing is written.
    for (const Currency shown : {Money("101.5"), Money("0")}) {
        payment.AmountShown = shown;
        const PaymentOutcome outcome = AppObj->PayByCheck(payment);
        EXPECT_EQ(outcome.Result, PaymentResult::NothingDue);
        EXPECT_EQ(outcome.Message, "Nothing is due on this invoice: it has already been paid.");
    }
    EXPECT_EQ(Stored("select count(*) from wInvoices"), invoices);
    EXPECT_EQ(Stored("select count(*) from wChecks"), "2");  // the demo's and the other's
    EXPECT_EQ(Count("Memo = 'ACH Payment'"), 2);
}

TEST_F(TwoComputers, ThePassIsBoughtOnceWhenBothBuyAtOnce) {
    AppObj->ProducerID = 1;
    AppObj->Event = 2;
    AppObj->EName = "Summer Barrel Futurity";
    AppObj->PayWatch = true;
    AppObj->PayAllAmt = Money("15");
    ASSERT_EQ(AppObj->PassPurchaseLines(), 0);  // what the screen saw when it opened
    other->Begin();
    other->BuysThePass(2);
    other->CommitLater();

    EXPECT_FALSE(AppObj->PayAllPmt());
    other->Join();
    EXPECT_EQ(Count("CustID = 1 and ProducerID = 1 and Association = 'TBRA' and Event = 2 and "
                    "PayAll = TRUE"),
              1);
    EXPECT_EQ(Stored("select count(*) from wInvoices where Event = 2 and PayWatch = TRUE"), "1");
    EXPECT_TRUE(AppObj->Paid);
}

TEST_F(TwoComputers, APassInvoiceHoldsItsChargeAndItsPaymentAndAddsUp) {
    AppObj->Event = 2;
    AppObj->EName = "Summer Barrel Futurity";
    AppObj->PayWatch = true;
    AppObj->PayAllAmt = Money("15");
    ASSERT_TRUE(AppObj->PayAllPmt());
    const std::string invoice = std::to_string(AppObj->Invoice);
    EXPECT_EQ(Stored("select sum(Credit) from wJournal where Invoice = " + invoice), "15");
    EXPECT_EQ(Stored("select sum(Debit) from wJournal where Invoice = " + invoice), "15");
    EXPECT_EQ(Stored("select Account from wJournal where Invoice = " + invoice + " and Credit > 0"),
              "PWSales");
    EXPECT_EQ(Stored("select Charges || '/' || Payment || '/' || Balance || '/' || Paid from "
                     "wInvoices where Invoice = " +
                     invoice),
              "15.0000/15.0000/0.0000/TRUE");

    // Viewing it, and the demo's pass invoice, writes nothing and shows a balance of 0.
    for (const int shown : {AppObj->Invoice, 2}) {
        coretest::StatementLog log(DoruMod->Corvella);
        AppObj->Invoice = shown;
        AppObj->RefreshInvoices(true, false, false);
        AppObj->RefreshInvoice();
        EXPECT_EQ(log.Count("update"), 0);
        EXPECT_EQ(AppObj->IBalance, Money("0")) << shown;
        EXPECT_EQ(AppObj->ICharges, AppObj->IPayment) << shown;
    }
}

class TwoRegistrations : public TwoComputers {
protected:
    void SetUp() override {
        TwoComputers::SetUp();
        fx->Execute("delete from wJournal where Invoice = -1");  // the event starts empty
    }
    // The other computer's entry of Casey Demo on Dusty in Youth, with the bank fee, still
    // uncommitted while this computer registers.
    void OtherRegistersCaseyInYouth() {
        other->Begin();
        other->Run(
            "execute procedure INSERT_INTO_WJOURNAL_FROM_WCL('demo@tavrolan.test', 1, 1, 'TBRA', "
            "1, 1, 'Youth', FALSE, NULL, -1, 'Casey Demo', 'Dusty', TRUE, FALSE, 'Youth', FALSE, "
            "FALSE, FALSE, 0, FALSE, FALSE, 0, FALSE, 0, 1, 25, 25, 'Sales', FALSE, FALSE, FALSE, "
            "TRUE, FALSE)");
        other->Run(
            "execute procedure INSERT_INTO_WJOURNAL_FROM_WI_3('demo@tavrolan.test', 1, 1, 'TBRA', "
            "1, 100, NULL, -1, FALSE, 'Bank Processing Fee', FALSE, FALSE, FALSE, 0, TRUE, FALSE, "
            "0, FALSE, 0, 1.5, 'BankFees', TRUE, FALSE, FALSE, FALSE, FALSE)");
        other->CommitLater();
    }
    static RegistrationEntry Entry(const char* contestant, const char* animal, const char* klass) {
        RegistrationEntry entry;
        entry.Contestant = contestant;
        entry.Animal = animal;
        entry.Classes.push_back({klass, {}});
        return entry;
    }
};

TEST_F(TwoRegistrations, TheBankFeeIsChargedOnceAndOrderNumbersDiffer) {
    OtherRegistersCaseyInYouth();
    AppObj->RegisterEntry(Entry("Dana Demo", "Blaze", "Open 4D"));
    other->Join();
    EXPECT_EQ(Count("Invoice = -1 and DCFee = TRUE"), 1);
    EXPECT_EQ(Stored("select EOrder from wJournal where Invoice = -1 and EClass = 'Open 4D'"), "2");
    EXPECT_EQ(AppObj->IBalance, Money("81.5"));  // both entries, the race's stall, one fee
}

TEST_F(TwoRegistrations, TheSameEntryFromTwoComputersIsEnteredOnce) {
    OtherRegistersCaseyInYouth();
    EXPECT_EQ(LoserIsTold([&] { AppObj->RegisterEntry(Entry("Casey Demo", "Dusty", "Youth")); }),
              "Casey Demo with Dusty is already entered in Youth. Nothing was added.");
    other->Join();
    EXPECT_EQ(Count("EClass = 'Youth' and RName = 'Casey Demo'"), 1);
    EXPECT_EQ(Count("Invoice = -1"), 2);  // the other's entry and fee, nothing of this one
    // On another animal the same contestant enters.
    AppObj->RegisterEntry(Entry("Casey Demo", "Blaze", "Youth"));
    EXPECT_EQ(Count("EClass = 'Youth' and RName = 'Casey Demo'"), 2);
}

TEST_F(TwoComputers, AFamilyMemberSavedMeanwhileIsNotOverwritten) {
    AppObj->RefreshChildren();
    Dataset& children = DoruMod->wChildren;
    ASSERT_TRUE(children.Locate({"RNAME"}, {std::string("Casey Demo")}));
    const std::string rec = children.FieldByName("REC").AsString();
    other->Run("update vChildren set RName = 'Casey Alpha' where REC = " + rec);

    children.Edit();
    children.FieldByName("RNAME").SetString("Casey Beta");
    EXPECT_EQ(LoserIsTold([&] { children.Post(); }), kChangedElsewhere);
    EXPECT_EQ(Stored("select RName from wChildren where REC = " + rec), "Casey Alpha");

    // Read again, the change goes through; a row posted twice compares with what the server
    // stored the first time.
    AppObj->RefreshChildren();
    ASSERT_TRUE(children.Locate({"RNAME"}, {std::string("Casey Alpha")}));
    children.Edit();
    children.FieldByName("RNAME").SetString("Casey Beta");
    children.Post();
    children.Edit();
    children.FieldByName("CLUBNAME").SetString("Canyon Riders");
    children.Post();
    EXPECT_EQ(Stored("select RName || '/' || ClubName from wChildren where REC = " + rec),
              "Casey Beta/Canyon Riders");
    children.Append();
    children.FieldByName("RNAME").SetString("Jordan Demo");
    children.Post();
    children.Edit();
    children.FieldByName("TEAMNAME").SetString("Comets");
    children.Post();
    EXPECT_EQ(Stored("select TeamName from wChildren where RName = 'Jordan Demo'"), "Comets");
}

TEST_F(TwoComputers, AccountDetailsSavedMeanwhileAreNotOverwritten) {
    ASSERT_TRUE(AppObj->GetAccount());
    other->Run("update vNames set Phone = '555-0101' where CustID = 1");
    AccountNames names{AppObj->RName, "1 New Road", AppObj->Address2, AppObj->City,
                       AppObj->State, AppObj->Zip,  AppObj->Country,  AppObj->Phone};
    EXPECT_EQ(LoserIsTold([&] { AppObj->SaveAccountNames(names); }),
              "Your account was just changed on another computer. The screen now shows what is "
              "stored; please make your change again.");
    EXPECT_EQ(Stored("select Phone || '/' || Address from wNames where CustID = 1"),
              "555-0101/100 Main Street");
    EXPECT_EQ(AppObj->Phone, "555-0101");  // read again for the screen

    other->Run("update vNames set Bank_Name = 'Other Bank' where CustID = 1");
    EXPECT_FALSE(LoserIsTold([&] {
                     AppObj->SaveBankDetails({"Third Bank", AppObj->Bank_Route,
                                              AppObj->Account_Name, AppObj->Account_Number,
                                              AppObj->Savings});
                 }).empty());
    EXPECT_EQ(Stored("select Bank_Name from wNames where CustID = 1"), "Other Bank");
}

TEST_F(TwoComputers, AConcurrentUpdateReachesTheUserInPlainWords) {
    AppObj->RefreshChildren();
    Dataset& children = DoruMod->wChildren;
    ASSERT_TRUE(children.Locate({"RNAME"}, {std::string("Casey Demo")}));
    const std::string rec = children.FieldByName("REC").AsString();
    other->Begin();
    other->Run("update vChildren set ClubName = 'Elsewhere' where REC = " + rec);
    other->CommitLater();
    children.Edit();
    children.FieldByName("RNAME").SetString("Casey Beta");
    std::string told;
    try {
        children.Post();  // waits for the other's transaction, which then commits
    } catch (const DbError& error) {
        EXPECT_TRUE(error.ConcurrentChange()) << error.what();
        told = ChangedElsewhereWords(error);
    }
    other->Join();
    EXPECT_EQ(told, "This was just changed on another computer. The screen now shows it as it is.");
    EXPECT_EQ(Stored("select RName from wChildren where REC = " + rec), "Casey Demo");
}

// The client's own login, by plain SQL: the database itself refuses.
TEST_F(TwoComputers, TheClientLoginCannotChangeWhatIsPaid) {
    const char* refused[] = {
        "update vJournal set Qty = 3, Credit = 105 where Rec = 1",
        "delete from vJournal where Rec = 2",
        "update vJournal set Invoice = 1 where Rec = 6",  // an open line onto a paid invoice
        "update vInvoices set Balance = 70 where Invoice = 1",
        "delete from vInvoices where Invoice = 2",
        "insert into vJournal (CustID, ProducerID, Association, Event, Invoice, DCFee) values "
        "(1, 1, 'TBRA', 1, -1, TRUE)",  // a second bank fee among the open lines
        "insert into vJournal (CustID, ProducerID, Association, Event, Invoice, PayAll, Paid) "
        "values (1, 3, 'HDS', 1, 0, TRUE, TRUE)",  // a second pass
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(other->Run(sql), DbError);
    }
    EXPECT_EQ(Stored("select sum(Credit) || '/' || sum(Debit) from wJournal where Invoice = 1"),
              "61.5000/61.5000");
    EXPECT_EQ(Stored("select Balance from wInvoices where Invoice = 1"), "0");
    EXPECT_EQ(Count("Invoice = 2"), 2);
    EXPECT_EQ(Count("Invoice = -1"), 5);
    // What is open stays the client's to change.
    other->Run("update vJournal set Qty = 2 where Rec = 6");
    other->Run("delete from vJournal where Rec = 9");
    EXPECT_EQ(Count("Invoice = -1"), 4);
}

// The client's own login again: nothing is added to a paid invoice, no invoice is made paid but by
// the database's payment step, and that step pays only an invoice whose lines settle it.
TEST_F(TwoComputers, NothingIsAddedToAPaidInvoiceAndOnlyItsPaymentMarksAnInvoicePaid) {
    fx->Execute(
        "insert into vInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID) values "
        "(700, 1, 'TBRA', 9, 1, FALSE)");
    fx->Execute(
        "insert into vJournal (CustID, ProducerID, Association, Event, Invoice, Credit) values "
        "(1, 1, 'TBRA', 9, 700, 30)");
    const char* refused[] = {
        "insert into vJournal (CustID, ProducerID, Association, Event, Invoice, Memo, Credit, "
        "Account) values (1, 1, 'TBRA', 3, 1, 'Late entry', 500, 'Sales')",  // a charge
        "insert into vJournal (CustID, ProducerID, Association, Event, Invoice, Memo, Debit, "
        "PmtType, Paid) values (1, 1, 'TBRA', 3, 1, 'ACH Payment', 61.5, 'CH', TRUE)",
        "execute procedure INSERT_INTO_WJOURNAL_WCHECKS('demo@tavrolan.test', 1, 'TBRA', 3, "
        "FALSE, NULL, 1, 1, 'Dana Demo', 'ACH Payment', FALSE, FALSE, FALSE, FALSE, 0, FALSE, "
        "FALSE, 0, FALSE, 0, 60, 61.5, 0, 'CPayments', 'CH', TRUE, 0, FALSE, FALSE, NULL, "
        "'Dana Demo', 'Winter Barrel Finals', 61.5, 'Demo Savings Bank', '011000015', "
        "'Dana Demo', '0000123456', FALSE)",  // a second cheque
        "insert into vInvoices (PRODUCERID, ASSOCIATION, EVENT, CUSTID, CHARGES, PAYMENT, PAID) "
        "values (1, 'TBRA', 9, 1, 30, 30, TRUE)",
        "execute procedure INSERT_INTO_NEXT_INVOICE(1, 'TBRA', 9, NULL, 1, 'Paid at once', FALSE, "
        "TRUE)",
        "update vInvoices set Paid = TRUE where Invoice = 700",
        "update vInvoices set Payment = 30, Balance = 0 where Invoice = 700",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(other->Run(sql), DbError);
    }
    EXPECT_EQ(Count("Invoice = 1"), 4);
    EXPECT_EQ(Stored("select sum(Credit) || '/' || sum(Debit) from wJournal where Invoice = 1"),
              "61.5000/61.5000");
    EXPECT_EQ(Stored("select count(*) from wChecks"), "1");
    EXPECT_EQ(Stored("select count(*) from wInvoices where Paid"), "2");  // the demo's

    // The payment step leaves an invoice its lines do not settle unpaid, and pays it once they do.
    other->Run("execute procedure MARK_INVOICE_PAID(1, 700, 'CH')");
    EXPECT_EQ(Stored("select Paid from wInvoices where Invoice = 700"), "False");
    other->Run(Cheque(700, "30", 9));
    other->Run("execute procedure MARK_INVOICE_PAID(1, 700, 'CH')");
    EXPECT_EQ(Stored("select Paid || '/' || Charges || '/' || Payment || '/' || Balance || '/' || "
                     "PmtType from wInvoices where Invoice = 700"),
              "TRUE/30.0000/30.0000/0.0000/CH");
    EXPECT_EQ(Count("Invoice = 700 and Paid = FALSE"), 0);
}

// A line marked paid stays as it is wherever it stands: on an invoice not (yet) paid, or among the
// open lines; an unpaid line beside it stays the client's to change.
TEST_F(TwoComputers, APaidLineStaysAsItIsOnAnUnpaidInvoiceAndAmongTheOpenLines) {
    fx->Execute(
        "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID) values "
        "(700, 1, 'TBRA', 9, 1, FALSE)");
    fx->Execute(
        "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice, Qty, "
        "Credit, Paid) values (41, 1, 1, 'TBRA', 9, 700, 1, 30, TRUE)");
    fx->Execute(
        "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice, Qty, "
        "Credit, Paid) values (42, 1, 1, 'TBRA', 1, -1, 1, 20, TRUE)");
    fx->Execute(
        "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice, Qty, "
        "Credit) values (43, 1, 1, 'TBRA', 9, 700, 1, 5)");
    for (const char* rec : {"41", "42"}) {
        for (const std::string sql : {"update vJournal set Qty = 2, Credit = 60 where Rec = ",
                                      "update vJournal set Invoice = 700 where Rec = ",
                                      "update wJournal set Paid = FALSE where Rec = ",
                                      "delete from vJournal where Rec = "}) {
            SCOPED_TRACE(sql + rec);
            EXPECT_THROW(other->Run(sql + rec), DbError);
        }
    }
    EXPECT_EQ(Stored("select list(Rec || ':' || Invoice || ':' || Qty || ':' || Credit || ':' || "
                     "Paid, ' ') from (select * from wJournal where Rec in (41, 42) order by Rec)"),
              "41:700:1:30.0000:TRUE 42:-1:1:20.0000:TRUE");
    other->Run("update vJournal set Qty = 2, Credit = 10 where Rec = 43");
    other->Run("delete from vJournal where Rec = 43");
    EXPECT_EQ(Count("Rec = 43"), 0);
}

// With another computer of the account in the middle of saving, Make Payment waits a bounded
// time, well inside the statement time-out, then says so in plain words and writes nothing.
TEST_F(TwoComputers, MakePaymentWhileAnotherComputerSavesAnswersPlainlyAndWritesNothing) {
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    ChequePayment payment = DemoCheque(AppObj->IBalance);
    const std::string invoices = Stored("select count(*) from wInvoices");
    other->Begin();
    other->Run("execute procedure LOCK_ACCOUNT_LINES(1)");  // saving, and not done yet

    const auto start = std::chrono::steady_clock::now();
    const std::string told = LoserIsTold([&] { AppObj->PayByCheck(payment); });
    const auto took = std::chrono::steady_clock::now() - start;
    other->Rollback();

    EXPECT_EQ(told, "Another computer signed in to this account is saving; please try again");
    EXPECT_LT(took, std::chrono::seconds(fx->settings.dbStatementTimeoutSeconds));
    EXPECT_EQ(Stored("select count(*) from wInvoices"), invoices);
    EXPECT_EQ(Stored("select count(*) from wChecks"), "1");
    EXPECT_EQ(Count("Invoice = -1"), 5);
    EXPECT_EQ(Count("Memo = 'ACH Payment'"), 1);
    // The other done, the same press pays.
    EXPECT_EQ(AppObj->PayByCheck(payment).Result, PaymentResult::Paid);
}

// Two computers pay one stored invoice at the same moment: one cheque is stored, and the other
// computer is told nothing is due, never a database error.
TEST_F(TwoComputers, TwoChequesForOneStoredInvoiceAtOnceStoreOneAndTellTheOtherNothingIsDue) {
    fx->Execute(
        "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID, IMEMO) "
        "values (600, 1, 'TBRA', 1, 1, FALSE, 'Spring Barrel Classic')");
    fx->Execute(
        "insert into wJournal (CustID, ProducerID, Association, Event, Invoice, Credit) values "
        "(1, 1, 'TBRA', 1, 600, 40)");
    ChequePayment payment = DemoCheque(Money("40"));
    payment.Invoice = 600;
    other->Begin();
    other->Run("execute procedure LOCK_ACCOUNT_LINES(1)");
    other->Run(Cheque(600, "40"));
    other->Run("execute procedure MARK_INVOICE_PAID(1, 600, 'CH')");
    other->CommitLater();

    PaymentOutcome outcome;
    const std::string told = LoserIsTold([&] { outcome = AppObj->PayByCheck(payment); });
    other->Join();
    EXPECT_EQ(told, "(not refused)");
    EXPECT_EQ(outcome.Result, PaymentResult::NothingDue);
    EXPECT_EQ(outcome.Message, "Nothing is due on this invoice: it has already been paid.");
    EXPECT_EQ(Count("Invoice = 600 and Memo = 'ACH Payment'"), 1);
    EXPECT_EQ(Stored("select Paid || '/' || Payment from wInvoices where Invoice = 600"),
              "TRUE/40.0000");
    EXPECT_EQ(Stored("select count(*) from wChecks"), "2");  // the demo's and the other's
}

}  // namespace
