// Line deletion with its race pairing, deleting an event's open lines, and the cheque payment,
// against a fresh demo database (account 1 holds open lines 6-10 of event 1/TBRA/1 and a
// registration comment of that event).

#include "tests/support/Money.h"
#include "tests/support/PinnedDay.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/client/CoreFixture.h"

#include "client/core/BillingRules.h"
#include "client/core/ChangedElsewhere.h"
#include "client/core/InvoiceMath.h"
#include "platform/db/Dataset.h"
#include "platform/os/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

using platform::db::Currency;
using platform::db::Dataset;

namespace {

using testsupport::Money;

// --- the pairing rule -------------------------------------------------------------------------

TEST(PairingRule, ARaceEntryTakesTheLowestMatchingLineOnlyWhenMoreThanOneRemains) {
    // The bool in a candidate is its child flag, to be compared with that of the deleted line. An
    // expected nullopt means that the entry goes alone.
    struct Case {
        const char* what;
        bool race;
        bool child;
        std::vector<PairCandidate> order200;
        std::optional<int32_t> expected;
    };
    // The candidates are not sorted, so taking the first match would fail. In the last row the
    // entry is not a child's: 9 is the lowest number but a child's line, 12 comes first in the
    // list, and 11 is the lowest of the right kind.
    const Case cases[] = {
        {"not a race entry", false, false, {{8, false}, {9, false}}, std::nullopt},
        {"no line of order 200", true, false, {}, std::nullopt},
        {"exactly one line of order 200", true, false, {{8, false}}, std::nullopt},
        {"two lines, neither matching", true, true, {{8, false}, {9, false}}, std::nullopt},
        {"two lines, one matching", true, false, {{9, true}, {8, false}}, 8},
        {"child entry, one matching", true, true, {{8, false}, {9, true}}, 9},
        {"three lines, two matching", true, false, {{12, false}, {9, true}, {11, false}}, 11},
    };
    for (const Case& c : cases) {
        // Race and Child are the only fields set, so the answer has to follow from these two and
        // the candidates. The account, event and invoice are matched in the database tests further
        // down.
        JournalLineRef deleted;
        deleted.Race = c.race;
        deleted.Child = c.child;
        EXPECT_EQ(PairedLineToDelete(deleted, c.order200), c.expected) << c.what;
    }
}

// Two decimals are a minimum, not a rounding: 3.1 is padded to 3.10 while 0.0001 keeps its four
// places. No thousands separator is written, as 1234567.89 shows.
TEST(ChequeTexts, TheAmountHasTwoDecimalsUnlessItIsFinerAndTheChangeMessageNamesIt) {
    EXPECT_EQ(AmountText(Money("12345.67")), "12345.67");
    EXPECT_EQ(AmountText(Money("10.005")), "10.005");  // shown as paid, not rounded to a cent
    EXPECT_EQ(AmountText(Money("0.0001")), "0.0001");
    EXPECT_EQ(AmountText(Money("-2.125")), "-2.125");
    EXPECT_EQ(AmountText(Money("3.1")), "3.10");
    EXPECT_EQ(AmountText(Money("1234567.89")), "1234567.89");
    EXPECT_EQ(AmountText(Money("40")), "40.00");
    EXPECT_EQ(AmountText(Money("0")), "0.00");
    // The amount in the message is padded in the same way, 101.5 to $101.50.
    // ARefusedPaymentWritesNothing expects this same sentence from a real payment.
    EXPECT_EQ(AmountChangedMessage(Money("101.5")),
              "The amount due is now $101.50. Press Make Payment to pay it.");
}

TEST(ChequeTexts, TheAccountNumberIsTheStoredOneOnlyWhileTheMaskIsUntouched) {
    struct Case {
        const char* edit;
        const char* stored;
        const char* used;
    };
    // The edit counts as untouched when it equals the mask of the stored number, here "****6789"
    // for "0123456789". With nothing stored the mask is empty, so the stars in the fourth row
    // match nothing and go on to the check as typed.
    const Case cases[] = {
        {"****6789", "0123456789", "0123456789"},  // the mask as shown
        {"", "0123456789", ""},                    // emptied: missing, refused by the check
        {"555666777", "0123456789", "555666777"},  // typed anew
        {"****6789", "", "****6789"},              // nothing stored: what is there is checked
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChequeAccountNumber(c.edit, c.stored), c.used) << c.edit << " / " << c.stored;
}

TEST(LineDeletion, OnlyAChargeNeitherFixedNorPaidGoesNeverAPaymentOrARefund) {
    using platform::db::Value;
    struct Case {
        const char* what;
        Value fixed, paid, debit, pmtType;
        bool may;
    };
    // An empty {} makes a NULL value, so the second row passes four NULLs. The refund row is there
    // because a test for a debit above zero would let -12.5 through: any debit other than zero
    // must keep the line.
    const Case cases[] = {
        {"an open charge", false, false, Money("0"), std::string(), true},
        {"NULL counts as false, zero and empty", {}, {}, {}, {}, true},
        {"a blank payment type", false, false, Money("0"), std::string("   "), true},
        {"a fixed fee", true, false, Money("0"), std::string(), false},
        {"a paid line", false, true, Money("0"), std::string(), false},
        {"a payment", false, false, Money("40"), std::string(), false},
        {"a refund (a negative debit)", false, false, Money("-12.5"), std::string(), false},
        {"a payment type alone", false, false, Money("0"), std::string("CH"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayDeleteLine(c.fixed, c.paid, c.debit, c.pmtType), c.may) << c.what;
}

// --- against the server -----------------------------------------------------------------------

class BillingServices : public ::testing::Test {
protected:
    // The work is in Start so that a test can call it again halfway and go on with a fresh
    // database.
    void SetUp() override { Start(); }
    // The clock is released here as well as in the test that pins it: if a payment throws there,
    // its own release is skipped and the next test would run on the wrong day.
    void TearDown() override {
        platform::os::SetNowForTesting({});
        fx.reset();
    }

    void Start() {
        // The old fixture has to go first. The assignment below builds the new one before it drops
        // the old, so without this line two fixtures named "billing" would exist at once.
        fx.reset();
        fx = std::make_unique<coretest::DataModuleFixture>("billing");
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
        AppObj->Email = coretest::kDemoEmail;
        AppObj->RName = "Dana Demo";
        // The bank's fee the producer's share of a cheque leaves out is the database's own.
        fx->Execute("update wDefaults set Bill_Min = 2.50 where Company = 'tavrolan'");
        // The program's copy is given the same fee as the database row, so the two agree when a
        // payment starts.
        AppObj->Bill_Min = Money("2.50");
        AppObj->CPayments = "CPayments";
        UseEvent(1, "TBRA", 1);
    }
    // Sets what the program holds as the current event and adds no rows. It also overwrites IMemo,
    // so a test that needs another memo must set it after this call.
    static void UseEvent(int producer, const char* association, int event) {
        AppObj->ProducerID = producer;
        AppObj->Association = association;
        AppObj->Event = event;
        AppObj->EName = "Test Event";
        AppObj->IMemo = "Test Event";
    }

    // The defaults describe an open line of account 1 in event 1/TBRA/1, neither a race entry nor
    // a child's; Invoice -1 marks it as open. Tests name just the fields that differ, and such
    // initialisers must follow the order of declaration, so moving a field here breaks them.
    struct Line {
        int rec;
        int custID = 1;
        int event = 1;
        int invoice = -1;
        int eOrder = 1;
        bool race = false;
        bool child = false;
        const char* credit = "0";
        const char* association = "TBRA";
    };
    // The producer is always 1. The credit goes into the statement as a bare number and the
    // association between quotes, so both must be valid there as they stand.
    void Add(const Line& l) const {
        fx->Execute(
            "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice, EOrder, "
            "Race, Child, Credit) values (" +
            std::to_string(l.rec) + ", " + std::to_string(l.custID) + ", 1, '" + l.association +
            "', " + std::to_string(l.event) + ", " + std::to_string(l.invoice) + ", " +
            std::to_string(l.eOrder) + ", " + (l.race ? "TRUE" : "FALSE") + ", " +
            (l.child ? "TRUE" : "FALSE") + ", " + l.credit + ")");
    }
    // The condition is the text after "where". The answer is a set, so the order of rows does not
    // matter and a test can compare it with a literal list of line numbers.
    std::set<int> RecsOf(const std::string& where) const {
        platform::db::Connection other(testsupport::OwnerParams(fx->db));  // every account's
        other.Open();
        Dataset q(other);
        q.SetSQL("select Rec from wJournal where " + where);
        q.Open();
        std::set<int> recs;
        for (q.First(); !q.Eof(); q.Next()) recs.insert(q.FieldAt(0).AsInteger());
        return recs;
    }
    // One value of the first row.
    platform::db::Value Stored(const std::string& sql) const {
        // The owner reads what is stored, the cheques too (not the client's to read).
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        Dataset q(other);
        q.SetSQL(sql);
        q.Open();
        // No row gives a NULL value. A test that then asks for a string or a date with std::get
        // gets an exception, so a missing row cannot pass as a match.
        if (q.IsEmpty()) return {};
        return q.FieldAt(0).AsValue();
    }
    // Reads the field as Currency, so amounts are compared as exact decimals. The query has to
    // find a row, as there is no answer here for an empty result.
    Currency StoredMoney(const std::string& sql) const {
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        Dataset q(other);
        q.SetSQL(sql);
        q.Open();
        return q.FieldAt(0).AsCurrency();
    }
    // Takes a plain select and counts the rows it returns. A select of count(*) would itself
    // return one row and always give 1.
    int Count(const std::string& sql) const { return fx->CountRows(sql); }

    // The amount stands for what the payer saw on the screen. PayByCheck goes ahead when it equals
    // the amount due, so a test must pass the sum of the lines it has set up.
    static ChequePayment Cheque(const char* amount, bool save = false) {
        ChequePayment p;
        p.Bank = {"Prairie Bank", "123456789", "Dana Demo", "0000987654", true};
        p.AmountShown = Currency::Parse(amount);
        p.SaveAsDefault = save;
        return p;
    }

    // The helpers above use it without a test for null, so Start must have run before any of them.
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

// Each case on an event of its own (20 + case), beside lines that must never count or go:
// another account's, another event's and another invoice number's lines of order 200.
TEST_F(BillingServices, DeletingALineTakesItsPairOnlyFromTheSameAccountEventAndInvoice) {
    // Both deleted and gone hold line numbers, and gone includes the deleted line itself.
    struct Case {
        const char* what;
        std::vector<Line> lines;  // event filled in per case
        int deleted;
        std::set<int> gone;
    };
    const std::vector<Case> cases = {
        {"entry with one line of order 200",
         {{.rec = 1001, .race = true}, {.rec = 1002, .eOrder = 200}},
         1001,
         {1001}},
        {"entry with two lines, neither of its kind",
         {{.rec = 1101, .race = true},
          {.rec = 1102, .eOrder = 200, .child = true},
          {.rec = 1103, .eOrder = 200, .child = true}},
         1101,
         {1101}},
        {"entry with two lines, one of its kind",
         {{.rec = 1201, .race = true, .child = true},
          {.rec = 1203, .eOrder = 200},
          {.rec = 1202, .eOrder = 200, .child = true}},
         1201,
         {1201, 1202}},
        {"entry with two of its kind: the lowest goes",
         {{.rec = 1301, .race = true}, {.rec = 1304, .eOrder = 200}, {.rec = 1303, .eOrder = 200}},
         1301,
         {1301, 1303}},
        {"not an entry",
         {{.rec = 1401, .eOrder = 100}, {.rec = 1402, .eOrder = 200}, {.rec = 1403, .eOrder = 200}},
         1401,
         {1401}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const int event = 20 + static_cast<int>(i);
        // Bystander numbers run from 2001 to 2043, ten apart per case, clear of the 1001 to 1403
        // used in the table.
        const int base = 2000 + 10 * static_cast<int>(i);
        // The line is copied because its event is filled in here, while the table is read again
        // below.
        for (Line line : cases[i].lines) {
            line.event = event;
            Add(line);
        }
        // These three differ from the pair candidates in one respect each: account, event or
        // invoice. If they were counted, the first case would have more than one line of order 200
        // and 1002 would wrongly go.
        Add({.rec = base + 1, .custID = 2, .event = event, .eOrder = 200});
        Add({.rec = base + 2, .event = event + 100, .eOrder = 200});
        Add({.rec = base + 3, .event = event, .invoice = 7, .eOrder = 200});

        UseEvent(1, "TBRA", event);
        // The order matters: the refresh loads the event's open lines, Locate moves to the one to
        // delete, and CurrentJournalLine reads the row it stands on. The assert stops the test if
        // the line is not found, since another line would be deleted instead.
        AppObj->RefreshUnpaidJournal(1, event, "TBRA");
        ASSERT_TRUE(DoruMod->wJournal.Locate({"REC"}, {cases[i].deleted})) << cases[i].what;
        AppObj->DeleteJournalLine(AppObj->CurrentJournalLine());

        // What should remain is worked out from the table: the lines of the case without those in
        // gone.
        std::set<int> expected;
        for (const Line& line : cases[i].lines)
            if (!cases[i].gone.count(line.rec)) expected.insert(line.rec);
        EXPECT_EQ(RecsOf("Event = " + std::to_string(event) + " and CustID = 1 and Invoice = -1"),
                  expected)
            << cases[i].what;
        EXPECT_EQ(RecsOf("Rec in (" + std::to_string(base + 1) + ", " + std::to_string(base + 2) +
                         ", " + std::to_string(base + 3) + ")")
                      .size(),
                  3u)
            << cases[i].what;
    }
}

TEST_F(BillingServices, AFailingPairDeleteKeepsTheEntryAndAnotherAccountsLineIsNeverDeleted) {
    // Open lines of event 1: 6 is a race entry, 8 its pair once a second line of order 200 exists.
    Add({.rec = 1501, .eOrder = 200, .child = true});
    fx->Execute(
        "create trigger refuse_pair for wJournal before delete as declare i integer; "
        "begin if (old.Rec = 8) then i = cast('refused' as integer); end");
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    ASSERT_TRUE(DoruMod->wJournal.Locate({"REC"}, {6}));
    // Kept as a value so that the same reference can be used again after the sign-in changes.
    const JournalLineRef entry = AppObj->CurrentJournalLine();
    EXPECT_ANY_THROW(AppObj->DeleteJournalLine(entry));
    EXPECT_EQ(RecsOf("Rec in (6, 8)"), (std::set<int>{6, 8}));

    // The same line number under another account stays: no line of this account was there.
    coretest::SignInAs(2);
    // A delete that finds no line of the signed-in account is reported as a change made elsewhere;
    // it does not pass silently.
    EXPECT_THROW(AppObj->DeleteJournalLine(entry), TChangedElsewhere);
    EXPECT_EQ(RecsOf("Rec = 6"), std::set<int>{6});
}

TEST_F(BillingServices, DeletingAnEventsOpenLinesLeavesItsInvoicesAndOtherEvents) {
    Add({.rec = 1601, .event = 1, .invoice = 7});  // a numbered invoice's line of the event
    Add({.rec = 1602, .event = 2});                // open line of another event
    Add({.rec = 1603, .custID = 2, .event = 1});   // another account's open line of the event
    Add({.rec = 1604, .event = 1, .association = "PYSL"});  // same numbers, other association
    // The condition holds for every row, so this is the whole journal. Comparing all of it later
    // also catches a loss among lines this test does not name.
    const std::set<int> before = RecsOf("1 = 1");

    // Takes no arguments: the account and the event come from what Start has set in AppObj.
    AppObj->DeleteOpenLines();

    std::set<int> expected = before;
    for (int rec : {6, 7, 8, 9, 10}) expected.erase(rec);
    EXPECT_EQ(RecsOf("1 = 1"), expected);
}

TEST_F(BillingServices, APaymentCreatesExactlyOneInvoiceAndRecordsTheCheque) {
    // Event 50 is used by no other line, so the amount due is just the two charges added here, 30
    // + 10 = 40.
    UseEvent(1, "TBRA", 50);
    Add({.rec = 1701, .event = 50, .eOrder = 1, .credit = "30"});
    Add({.rec = 1702, .event = 50, .eOrder = 100, .credit = "10"});
    // A registration comment not yet on an invoice, marked by -1 like an open line. The payment
    // must move it to the new invoice number, which is checked below.
    fx->Execute(
        "insert into WCOMMENTS (PRODUCERID, ASSOCIATION, EVENT, CUSTID, INVOICE) values (1, "
        "'TBRA', 50, 1, -1)");
    const int invoicesBefore = Count("select Invoice from wInvoices");

    const PaymentOutcome outcome = AppObj->PayByCheck(Cheque("40.00"));

    ASSERT_EQ(outcome.Result, PaymentResult::Paid) << outcome.Message;
    EXPECT_EQ(Count("select Invoice from wInvoices"), invoicesBefore + 1);
    const int invoice = AppObj->Invoice;
    ASSERT_GT(invoice, 2);
    const std::string inv = std::to_string(invoice);
    // All the conditions sit in one query, so a single row has to meet them together. Charges and
    // Payment are both 40, which leaves a Balance of 0.
    EXPECT_EQ(Count("select Invoice from wInvoices where Invoice = " + inv +
                    " and CustID = 1 and ProducerID = 1 and Association = 'TBRA' and Event = 50 "
                    "and Paid = true "
                    "and Balance = 0 and Payment = 40 and Charges = 40 and PmtType = 'CH' and "
                    "Terms = 'Cash' "
                    "and CustName = 'Dana Demo'"),
              1);
    EXPECT_EQ(RecsOf("Invoice = " + inv + " and Paid = true").size(),
              3u);  // two charges, one payment
    EXPECT_EQ(Count("select REC from WCOMMENTS where Event = 50 and Invoice = " + inv), 1);
    EXPECT_EQ(StoredMoney("select Debit from wJournal where Invoice = " + inv +
                          " and Memo = 'ACH Payment'"),
              Money("40"));
    // The producer's share is the cheque less the bank's fee: 40.00 - 2.50 = 37.50. Debit above
    // keeps the full 40.
    EXPECT_EQ(StoredMoney("select PDebit from wJournal where Invoice = " + inv +
                          " and Memo = 'ACH Payment'"),
              Money("37.50"));
    // The join goes through JOURNALREC, so it also proves that the cheque points to its own
    // payment line. A count of 1 rules out a second cheque for the same line.
    EXPECT_EQ(
        Count(
            "select j.Rec from wJournal j join wChecks c on c.JOURNALREC = j.Rec where c.INVOICE "
            "= " +
            inv +
            " and c.CUSTID = 1 and c.Amount = 40 and c.Bank_Name = 'Prairie Bank' and c.Bank_Route "
            "= "
            "'123456789' and c.Account_Number = '0000987654' and c.Savings = true and j.Account = "
            "'CPayments' and j.PmtType = 'CH' and j.RName = 'Dana Demo'"),
        1);
    // The balance held in the program must fall to zero too, not just the stored one.
    EXPECT_EQ(AppObj->IBalance, Currency{});
    EXPECT_EQ(DoruMod->wInvoices.FieldByName("INVOICE").AsInteger(),
              invoice);  // the ledger, newest first
}

// The invoice, the cheque's line and the cheque carry the database server's day, whatever the
// computer's clock says: a clock behind or ahead dates nothing.
TEST_F(BillingServices, APaymentIsDatedByTheServerWhateverTheComputersClock) {
    using platform::db::Date;
    const Date serverDay = fx->ServerToday();
    // Events 56 and 57 are used in turn, so the second payment does not meet the lines or the
    // invoice of the first.
    int event = 56;
    for (const int days : {-400, 400}) {
        SCOPED_TRACE(days);
        UseEvent(1, "TBRA", event);
        Add({.rec = 1960 + event, .event = event, .credit = "30"});
        // 400 days is more than a year either way, so a date taken from the computer would differ
        // even in its year.
        const Date clock{std::chrono::sys_days(serverDay) + std::chrono::days(days)};
        platform::os::SetNowForTesting([clock] { return testsupport::LocalNoon(clock); });
        const PaymentOutcome outcome = AppObj->PayByCheck(Cheque("30"));
        // Released before the assert, because a failed assert leaves the test at once and would
        // skip this line.
        platform::os::SetNowForTesting({});
        ASSERT_EQ(outcome.Result, PaymentResult::Paid) << outcome.Message;
        const std::string inv = std::to_string(AppObj->Invoice);
        EXPECT_EQ(std::get<Date>(Stored("select IDate from wInvoices where Invoice = " + inv)),
                  serverDay);
        EXPECT_EQ(std::get<Date>(Stored("select JDate from wJournal where Invoice = " + inv +
                                        " and Memo = 'ACH Payment'")),
                  serverDay);
        EXPECT_EQ(std::get<Date>(Stored("select CDate from wChecks where INVOICE = " + inv)),
                  serverDay);
        ++event;
    }
}

// The second memo is the paid invoice's own, never the memo of an invoice viewed before.
TEST_F(BillingServices, TheChequesSecondMemoNamesTheInvoicesOwnEvent) {
    // storedMemo is a piece of SQL, which is why the text carries its own quotes and NULL stands
    // bare.
    struct Case {
        const char* what;
        int event;
        const char* storedMemo;  // of an unpaid invoice already there; null: none
        const char* memo2;
    };
    const Case cases[] = {
        {"a new invoice", 53, nullptr, "Test Event"},
        {"an open invoice with its memo", 54, "'Autumn Derby'", "Autumn Derby"},
        {"an open invoice without a memo", 55, "NULL", "Test Event"},
    };
    for (const Case& c : cases) {
        UseEvent(1, "TBRA", c.event);
        // Set after UseEvent, which has just put "Test Event" there. That text is the expected
        // answer in two cases, so without this line a memo taken from IMemo would pass unnoticed.
        AppObj->IMemo = "Winter Barrel Finals";  // the invoice viewed last
        // The unpaid invoices get the numbers 954 and 955. With no stored memo the payment has to
        // make the invoice itself.
        if (c.storedMemo)
            fx->Execute(
                "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID, "
                "IMEMO) values (" +
                std::to_string(900 + c.event) + ", 1, 'TBRA', " + std::to_string(c.event) +
                ", 1, false, " + c.storedMemo + ")");
        Add({.rec = 1900 + c.event, .event = c.event, .credit = "5"});
        ASSERT_EQ(AppObj->PayByCheck(Cheque("5")).Result, PaymentResult::Paid) << c.what;
        EXPECT_EQ(std::get<std::string>(Stored("select Memo2 from wChecks where INVOICE = " +
                                               std::to_string(AppObj->Invoice))),
                  c.memo2)
            << c.what;
    }
}

TEST_F(BillingServices, AnOpenInvoiceOfTheWholeEventKeyIsReusedAndTotalledWithAllItsLines) {
    UseEvent(1, "TBRA", 51);
    // Invoice 60 differs from 61 in its association alone and has the lower number, so a search by
    // producer, event and account could pick it first.
    fx->Execute(
        "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID) values (60, "
        "1, 'PYSL', 51, 1, false)");
    fx->Execute(
        "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID) values (61, "
        "1, 'TBRA', 51, 1, false)");
    // The amount due joins the line already on the invoice and the one still open: 15 + 25 = 40.
    // Counting the 99 of the other association would give 139, and a cheque of 40 would be refused
    // as a changed amount.
    Add({.rec = 1801, .event = 51, .invoice = 61, .credit = "15"});
    Add({.rec = 1802, .event = 51, .credit = "25"});
    Add({.rec = 1803, .event = 51, .invoice = 60, .credit = "99", .association = "PYSL"});
    const int invoicesBefore = Count("select Invoice from wInvoices");

    ASSERT_EQ(AppObj->PayByCheck(Cheque("40")).Result, PaymentResult::Paid);

    EXPECT_EQ(AppObj->Invoice, 61);
    EXPECT_EQ(Count("select Invoice from wInvoices"), invoicesBefore);
    // The two charges and the payment line.
    EXPECT_EQ(RecsOf("Invoice = 61 and Paid = true").size(), 3u);
    EXPECT_EQ(Count("select Invoice from wInvoices where Invoice = 60 and Paid = false"), 1);
    EXPECT_EQ(RecsOf("Invoice = 60 and Paid = false"), std::set<int>{1803});
}

// Nothing due (nothing open, or paid meanwhile elsewhere) writes nothing at all: no invoice, no
// 0.00 cheque.
TEST_F(BillingServices, ANothingBalanceWritesNothingAndTheDefaultPaymentIsSavedOnlyWhenAsked) {
    // This event has no lines yet, so the amount due is zero. The cheque shows zero as well, so
    // the answer cannot be a changed amount.
    UseEvent(1, "TBRA", 52);
    const int invoicesBefore = Count("select Invoice from wInvoices");
    const int chequesBefore = Count("select REC from wChecks");
    const PaymentOutcome nothing = AppObj->PayByCheck(Cheque("0"));
    EXPECT_EQ(nothing.Result, PaymentResult::NothingDue);
    EXPECT_EQ(nothing.Message, "Nothing is due on this invoice: it has already been paid.");
    EXPECT_EQ(Count("select Invoice from wInvoices"), invoicesBefore);
    EXPECT_EQ(Count("select REC from wChecks"), chequesBefore);

    for (bool save : {false, true}) {
        // The first round has paid event 52 and used line number 1950, so the second needs a new
        // database to add the same line again.
        if (save) Start();
        UseEvent(1, "TBRA", 52);
        Add({.rec = 1950, .event = 52, .credit = "5"});
        // Set in the program only, after Start, to show whether the payment replaces the details
        // it holds.
        AppObj->Bank_Name = "Old Bank";
        const PaymentOutcome outcome = AppObj->PayByCheck(Cheque("5", save));
        ASSERT_EQ(outcome.Result, PaymentResult::Paid) << outcome.Message;
        const std::string inv = std::to_string(AppObj->Invoice);
        EXPECT_EQ(Count("select Invoice from wInvoices where Invoice = " + inv +
                        " and Paid = true and Balance = 0"),
                  1);
        EXPECT_EQ(StoredMoney("select Debit from wJournal where Invoice = " + inv +
                              " and Memo = 'ACH Payment'"),
                  Currency::Parse("5"));
        EXPECT_EQ(Count("select REC from wChecks where INVOICE = " + inv), 1);

        const std::string stored =
            std::get<std::string>(Stored("select Bank_Name from wNames where CustID = 1"));
        // Compares two yes/no answers: with save the stored name must be the cheque's, and without
        // it any other name will do.
        EXPECT_EQ(stored == "Prairie Bank", save) << "save " << save;
        EXPECT_EQ(AppObj->Bank_Name, save ? "Prairie Bank" : "Old Bank");
        if (save) {
            EXPECT_EQ(
                std::get<std::string>(Stored("select Account_Number from wNames where CustID = 1")),
                "0000987654");
            EXPECT_TRUE(AppObj->Savings);
        }
    }
}

TEST_F(BillingServices, NotConnectedAPaymentDoesNothing) {
    const int invoicesBefore = Count("select Invoice from wInvoices");
    // Zero is put there as a mark. A payment that got as far as choosing an invoice would change
    // it.
    AppObj->Invoice = 0;
    // The cheque shows the true amount due and good bank details, so nothing but this flag can
    // stop the payment. It is set back before the checks.
    DoruMod->CVConnected = false;
    const PaymentOutcome outcome = AppObj->PayByCheck(Cheque("101.50"));
    DoruMod->CVConnected = true;
    EXPECT_EQ(outcome.Result, PaymentResult::NotConnected);
    EXPECT_EQ(Count("select Invoice from wInvoices"), invoicesBefore);
    EXPECT_EQ(RecsOf("Invoice = -1 and CustID = 1 and Event = 1"), (std::set<int>{6, 7, 8, 9, 10}));
    EXPECT_EQ(AppObj->Invoice, 0);
}

// Nothing of a refused payment stays: no invoice, no payment line, no cheque, lines still open.
TEST_F(BillingServices, ARefusedPaymentWritesNothing) {
    // When trigger is filled, the payment is expected to throw, and result and message are not
    // looked at. That is why those rows can hold Paid and a null message.
    struct Case {
        const char* what;
        ChequePayment cheque;
        std::string trigger;  // made before paying
        PaymentResult result;
        const char* message;
    };
    ChequePayment noBank = Cheque("101.50");
    noBank.Bank.Bank_Name = " ";
    ChequePayment shortRoute = Cheque("101.50");
    shortRoute.Bank.Bank_Route = "12345678";
    const std::vector<Case> cases = {
        {"empty bank field", noBank, "", PaymentResult::BankProblem,
         "Unable to process, payment information incomplete!"},
        {"short route", shortRoute, "", PaymentResult::BankProblem, "Bank Route must be 9 digits."},
        {"amount changed", Cheque("100.00"), "", PaymentResult::AmountChanged,
         "The amount due is now $101.50. Press Make Payment to pay it."},
        {"paid update fails", Cheque("101.50"),
         "create trigger refuse_paid for wInvoices before update as declare i integer; "
         "begin if (new.Paid and not old.Paid) then i = cast('refused' as integer); end",
         PaymentResult::Paid, nullptr},
        {"cheque row fails", Cheque("101.50"),
         "create trigger refuse_cheque for wChecks before insert as declare i integer; "
         "begin i = cast('refused' as integer); end",
         PaymentResult::Paid, nullptr},
    };
    for (const Case& c : cases) {
        // SetUp has made the database for the first case. The later ones start afresh, so a
        // trigger from one case cannot stop the next. The addresses can be compared because c
        // refers to the element in the vector.
        if (&c != &cases.front()) Start();
        AppObj->Invoice = 0;
        const int invoicesBefore = Count("select Invoice from wInvoices");
        const int checksBefore = Count("select REC from wChecks");
        if (!c.trigger.empty()) {
            fx->Execute(c.trigger);
            // The server's error must reach the caller. The checks below then run for this branch
            // as well as for the plain refusals.
            EXPECT_ANY_THROW(AppObj->PayByCheck(c.cheque)) << c.what;
        } else {
            const PaymentOutcome outcome = AppObj->PayByCheck(c.cheque);
            EXPECT_EQ(outcome.Result, c.result) << c.what;
            EXPECT_EQ(outcome.Message, c.message) << c.what;
        }
        EXPECT_EQ(Count("select Invoice from wInvoices"), invoicesBefore) << c.what;
        // Looks for an invoice that was made for the payment and left behind unpaid.
        EXPECT_EQ(Count("select Invoice from wInvoices where Paid = false"), 0) << c.what;
        EXPECT_EQ(Count("select REC from wChecks"), checksBefore) << c.what;
        EXPECT_EQ(Count("select Rec from wJournal where Memo = 'ACH Payment' and Event = 1 and "
                        "ProducerID = 1"),
                  0)
            << c.what;
        EXPECT_EQ(RecsOf("Invoice = -1 and CustID = 1 and Event = 1 and Paid = false"),
                  (std::set<int>{6, 7, 8, 9, 10}))
            << c.what;
        // The event's comment is still unbilled. A payment that went through would have moved it
        // to the invoice number.
        EXPECT_EQ(Count("select REC from WCOMMENTS where Invoice = -1 and Event = 1"), 1) << c.what;
        // The number held in the program must not name an invoice that was undone, even when the
        // payment ended in an exception.
        EXPECT_EQ(AppObj->Invoice, 0) << c.what;
    }
}

}  // namespace
