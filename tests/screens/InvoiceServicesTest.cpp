// The ledger lists, the totals and write-back of an invoice, the invoice screens' paid state and
// the whole-event pass purchase, against a fresh demo database (account 1 holds the paid invoices
// 1 and 2 and open lines of event 1/TBRA/1).

#include "tests/support/Money.h"
#include "tests/support/PinnedDay.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/StatementLog.h"

#include "client/core/InvoiceMath.h"
#include "client/screens/billing/InvoiceFrmU.h"
#include "client/screens/billing/InvoiceScreenForms.h"
#include "client/screens/billing/UnpaidInvoiceFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/os/Clock.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

#include <ostream>

using platform::db::Currency;
using platform::db::Dataset;

namespace {

using testsupport::Money;

class InvoiceServices : public ::testing::Test {
protected:
    // The services send no statement while CVConnected is false, so it is raised here for the
    // tests that follow. The sign-in as account 1 decides whose invoices and open lines the lists
    // show.
    void SetUp() override {
        fx = std::make_unique<coretest::DataModuleFixture>("invoices");
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
        AppObj->Email = coretest::kDemoEmail;
        AppObj->RName = "Dana Demo";
    }
    void TearDown() override { fx.reset(); }

    // An invoice of account 1 for event 1/TBRA/3, dated days before today. Inserted unpaid (the
    // database refuses an invoice inserted paid), then marked paid as the owner.
    void AddInvoice(int number, int daysAgo, bool paid, const char* balance = "0") const {
        // The balance goes into the statement as literal text, independent of any journal lines. A
        // test can thus store 7.25 on an invoice whose lines come to 4.5 and tell the stored
        // figure from the computed one.
        fx->Execute(
            "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, IMEMO, "
            "CHARGES, PAYMENT, BALANCE, PAID, IDATE) values (" +
            std::to_string(number) + ", 1, 'TBRA', 3, 1, 'Memo " + std::to_string(number) +
            "', 0, 0, " + balance + ", FALSE, CURRENT_DATE - " + std::to_string(daysAgo) + ")");
        if (paid)
            fx->Execute("update wInvoices set PAID = TRUE where INVOICE = " +
                        std::to_string(number));
    }
    // Credit is what was charged and debit what was paid. Both are passed as text so the database
    // gets the exact decimals. The line needs no wInvoices row: the totals tests add lines for
    // numbers such as 80 that have no invoice.
    void AddLine(int invoice, const char* credit, const char* debit) const {
        fx->Execute(std::string("insert into wJournal (CustID, ProducerID, Association, Event, "
                                "Invoice, Credit, Debit) values (1, 1, 'TBRA', 3, ") +
                    std::to_string(invoice) + ", " + credit + ", " + debit + ")");
    }
    // Reads through a second connection of its own, which sees committed data and not what the
    // client merely holds in its datasets or in an open transaction. The value is the first column
    // of the first row, so the query has to find a row.
    Currency StoredMoney(const std::string& sql) const {
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        Dataset q(other);
        q.SetSQL(sql);
        q.Open();
        return q.FieldAt(0).AsCurrency();
    }

    // Owns the test's database fixture: made in SetUp and released in TearDown, so rows added by
    // one test do not reach the next.
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

// --- the ledger lists -------------------------------------------------------------------------

TEST_F(InvoiceServices, TheCurrentInvoiceStaysCurrentAndFallsBackToTheNewest) {
    AddInvoice(50, 10, false);  // between invoice 2 (2 days ago) and invoice 1 (34 days ago)
    AppObj->Invoice = 50;
    AppObj->RefreshInvoices(true, false, false);
    Dataset& list = DoruMod->wInvoices;
    ASSERT_EQ(list.RecordCount(), 3);
    // RecNo counts from zero. By date the list is 2, 50, 1, so invoice 50 is at index 1.
    EXPECT_EQ(list.RecNo(), 1);
    EXPECT_EQ(AppObj->Invoice, 50);
    EXPECT_EQ(AppObj->IMemo, "Memo 50");

    // With its row gone, number 50 matches nothing in the refreshed list. The first row, invoice
    // 2, becomes current and its memo replaces "Memo 50".
    fx->Execute("delete from wInvoices where INVOICE = 50");
    AppObj->RefreshInvoices(true, false, false);
    EXPECT_EQ(list.RecNo(), 0);
    EXPECT_EQ(AppObj->Invoice, 2);
    EXPECT_EQ(AppObj->IMemo, "Heartland Dressage Open");

    // The open lines (-1) are no invoice to come back to: the newest becomes current.
    AppObj->Invoice = -1;
    AppObj->RefreshInvoices(true, false, false);
    EXPECT_EQ(AppObj->Invoice, 2);
}

TEST_F(InvoiceServices, AnEmptyListSetsInvoiceZeroAndKeepsTheOtherInvoiceFields) {
    // The three fields get recognisable values first, so the checks can tell a field that was
    // reset from one that was left alone. After an empty list, Invoice 0 is the sign that there is
    // no current invoice; the memo and balance still describe the former one.
    AppObj->Invoice = 2;
    AppObj->IMemo = "kept";
    AppObj->IBalance = Money("3.5");
    AppObj->RefreshInvoices(false, false, true);  // every demo invoice is paid
    EXPECT_TRUE(DoruMod->wInvoices.Active());
    EXPECT_TRUE(DoruMod->wInvoices.IsEmpty());
    EXPECT_EQ(AppObj->Invoice, 0);
    EXPECT_EQ(AppObj->IMemo, "kept");
    EXPECT_EQ(AppObj->IBalance, Money("3.5"));
}

TEST_F(InvoiceServices, TheFilterListsAllPaidOrUnpaidInvoicesNewestFirst) {
    // Invoices 60 and 61 are dated 1 and 40 days ago, around the demo invoices 2 (2 days) and 1
    // (34 days), which gives the order 60, 2, 1, 61.
    AddInvoice(60, 1, false);
    AddInvoice(61, 40, false);
    // Belongs to account 2 and is dated today, so it would head the unpaid and full lists if they
    // were not limited to the signed-in account.
    fx->Execute(
        "insert into wInvoices (INVOICE, CUSTID, PAID, IDATE) values (62, 2, FALSE, CURRENT_DATE)");
    struct Case {
        bool all, paid, unpaid;
        std::vector<int> invoices;
    };
    // The flags have a precedence: all wins over the other two, then paid wins over unpaid, and
    // with neither of them set the list is the unpaid one.
    const Case cases[] = {
        {true, false, false, {60, 2, 1, 61}},
        {true, true, true, {60, 2, 1, 61}},
        {false, true, false, {2, 1}},
        {false, true, true, {2, 1}},
        {false, false, true, {60, 61}},
        {false, false, false, {60, 61}},  // unpaid whatever ShowUnpaid says
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.all << c.paid << c.unpaid);
        AppObj->RefreshInvoices(c.all, c.paid, c.unpaid);
        std::vector<int> listed;
        Dataset& list = DoruMod->wInvoices;
        for (list.First(); !list.Eof(); list.Next())
            listed.push_back(list.FieldByName("Invoice").AsInteger());
        EXPECT_EQ(listed, c.invoices);
    }
}

TEST_F(InvoiceServices, SameDayInvoicesAreOrderedByNumberDescending) {
    // Dated 2 days ago like demo invoice 2, so the date alone cannot order the two.
    AddInvoice(70, 2, true);
    // Zero matches no row, so the refresh falls back to the first one listed, which reveals the
    // order: 70 before 2.
    AppObj->Invoice = 0;
    AppObj->RefreshInvoices(true, false, false);
    EXPECT_EQ(AppObj->Invoice, 70);
}

TEST_F(InvoiceServices, TheEventsWithOpenLinesAreTheAccountsOnly) {
    // An open line, but of account 2, so its event must stay out of the list.
    fx->Execute(
        "insert into wJournal (CustID, ProducerID, Association, Event, Invoice, Credit) "
        "values (2, 3, 'HDS', 2, -1, 5)");
    AddInvoice(95, 1, false);
    fx->Execute(
        "insert into wJournal (CustID, ProducerID, Association, Event, Invoice, Credit) "
        "values (1, 3, 'HDS', 1, 95, 5)");  // on an invoice already
    AppObj->RefreshInvoices(true, false, false);
    Dataset& events = DoruMod->wUnpaidInvoices;
    // Account 1 has five open lines for this event, yet the list holds one row: it goes by event,
    // not by line.
    ASSERT_EQ(events.RecordCount(), 1);
    EXPECT_EQ(events.FieldByName("ENAME").AsString(), "Spring Barrel Classic");
    EXPECT_EQ(events.FieldByName("PRODUCERID").AsInteger(), 1);
    EXPECT_EQ(events.FieldByName("EVENT").AsInteger(), 1);
    EXPECT_EQ(events.FieldByName("ASSOCIATION").AsString(), "TBRA");
}

TEST_F(InvoiceServices, NotConnectedTheServicesLeaveEverythingAsItWas) {
    DoruMod->CVConnected = false;
    // Counts the statements sent on the client's connection from here on. A total of zero after
    // six calls shows that they return before querying, not merely that their results are dropped.
    coretest::StatementLog log(DoruMod->Corvella);
    AppObj->Invoice = 2;
    AppObj->ICharges = Money("1");
    AppObj->IPaid = true;
    AppObj->RefreshInvoices(true, false, false);
    AppObj->RefreshJournal();
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    AppObj->RefreshInvoice();
    AppObj->RefreshUnpaidInvoice(1, 1, "TBRA");
    AppObj->RefreshMembers();
    EXPECT_EQ(log.Total(), 0);
    EXPECT_EQ(AppObj->Invoice, 2);
    EXPECT_EQ(AppObj->ICharges, Money("1"));
    EXPECT_TRUE(AppObj->IPaid);
    EXPECT_FALSE(DoruMod->wInvoices.Active());
    EXPECT_FALSE(DoruMod->wJournal.Active());
}

// --- totals and write-back --------------------------------------------------------------------

TEST_F(InvoiceServices, JournalTotalsAreExact) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> lines;  // credit, debit
        const char *charges, *payment, *balance;
    };
    // The balance is charges less payments and may go below zero, as with a lone payment of 5.
    // Three lines of 0.1 against 0.3 must leave exactly 0, which binary floating point would miss,
    // and the long amount must keep all four decimals: 123456789012.3456 - 0.0001 =
    // 123456789012.3455.
    const Case cases[] = {
        {{{"10.00", "0"}, {"2.50", "0"}, {"0", "12.50"}}, "12.5", "12.5", "0"},
        {{{"0.1", "0"}, {"0.1", "0"}, {"0.1", "0"}, {"0", "0.3"}}, "0.3", "0.3", "0"},
        {{{"123456789012.3456", "0.0001"}}, "123456789012.3456", "0.0001", "123456789012.3455"},
        {{{"0", "5"}}, "0", "5", "-5"},
        {{}, "0", "0", "0"},
    };
    // Each case takes the next number, 80 to 84, so that the lines of one case do not count
    // towards another.
    int invoice = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(invoice);
        for (const auto& [credit, debit] : c.lines) AddLine(invoice, credit, debit);
        AppObj->Invoice = invoice;
        // A leftover balance that no case expects. It matters most for the case without lines,
        // where the totals must be set to zero and not left as they were.
        AppObj->IBalance = Money("99");
        AppObj->RefreshJournal();
        EXPECT_EQ(AppObj->ICharges, Money(c.charges));
        EXPECT_EQ(AppObj->IPayment, Money(c.payment));
        EXPECT_EQ(AppObj->IBalance, Money(c.balance));
        EXPECT_EQ(DoruMod->wJournal.RecordCount(), static_cast<int>(c.lines.size()));
        EXPECT_TRUE(DoruMod->wJournal.Eof());
        ++invoice;
    }
}

// A grid follows the journal's current row: totalling reads the lines where they lie and moves
// the journal once, to its end, instead of walking (and scrolling the grid through) every line.
TEST_F(InvoiceServices, TotallingTheLinesMovesTheJournalOnlyToItsEnd) {
    // Thirty charges of 1.25 make 37.5, and the first line alone also carries a payment of 2.
    for (int line = 0; line < 30; ++line) AddLine(95, "1.25", line == 0 ? "2" : "0");
    AppObj->Invoice = 95;
    int moves = 0;
    // The handle is declared after the counter and so is destroyed before it, which keeps the
    // captured reference valid for as long as the handle exists.
    const platform::db::DataListenerHandle listening =
        DoruMod->wJournal.Listen([&moves](platform::db::DataChange change, int) {
            if (change == platform::db::DataChange::Scrolled) ++moves;
        });
    AppObj->RefreshJournal();
    EXPECT_EQ(AppObj->ICharges, Money("37.5"));
    EXPECT_EQ(AppObj->IPayment, Money("2"));
    EXPECT_LE(moves, 2);  // to the first row as it opens, then to the last
    EXPECT_TRUE(DoruMod->wJournal.Eof());
    // Zero-based again: 29 is the last of the 30 lines.
    EXPECT_EQ(DoruMod->wJournal.RecNo(), 29);
}

TEST_F(InvoiceServices, ViewingAnInvoiceNeverWritesItsTotals) {
    // Invoice 1 (paid, lines of 61.50 charged and paid) and an unpaid invoice whose stored
    // balance is not that of its lines: the totals shown are the lines', the rows stay.
    AddInvoice(90, 1, false, "7.25");
    AddLine(90, "4.5", "0");
    struct Case {
        int invoice;
        bool listOpen;
        const char* balanceShown;
        const char* balanceStored;
    };
    // Invoice 90 runs twice, with the invoice list open and closed, because the totals must come
    // out the same without a current list row to refer to.
    const Case cases[] = {
        {1, true, "0", "0"}, {90, true, "4.5", "7.25"}, {90, false, "4.5", "7.25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invoice);
        AppObj->Invoice = c.invoice;
        AppObj->RefreshInvoices(true, false, false);
        // The refresh may replace the current invoice, so this makes sure the case still looks at
        // the invoice it names.
        ASSERT_EQ(AppObj->Invoice, c.invoice);
        if (!c.listOpen) DoruMod->wInvoices.Close();
        // Started after the list refresh so that its query is not counted. The single statement
        // expected below is then the reading of the journal lines.
        coretest::StatementLog log(DoruMod->Corvella);
        AppObj->RefreshJournal();
        EXPECT_EQ(log.Count("update"), 0);
        EXPECT_EQ(log.Total(), 1);
        EXPECT_EQ(AppObj->IBalance, Money(c.balanceShown));
        EXPECT_EQ(StoredMoney("select Balance from wInvoices where Invoice = " +
                              std::to_string(c.invoice)),
                  Money(c.balanceStored));
    }
}

TEST_F(InvoiceServices, TheWriteBackIsKeyedByTheShownRowAndTouchesNoOtherInvoice) {
    // Invoice 2 shown, totals of invoice 91 computed: the key holds invoice 91 with invoice 2's
    // event, which is no row, so nothing changes.
    AddInvoice(91, 40, false);
    AddLine(91, "5", "0");  // invoice 91 has balance 5, 0 stored
    AppObj->Invoice = 2;
    AppObj->RefreshInvoices(true, false, false);
    ASSERT_EQ(DoruMod->wInvoices.FieldByName("Invoice").AsInteger(), 2);
    // Set by hand without refreshing the list, so AppObj now names invoice 91 while the current
    // list row is still invoice 2.
    AppObj->Invoice = 91;
    AppObj->RefreshJournal();
    EXPECT_EQ(AppObj->IBalance, Money("5"));
    EXPECT_EQ(StoredMoney("select Balance from wInvoices where Invoice = 91"), Money("0"));
    EXPECT_EQ(StoredMoney("select Balance from wInvoices where Invoice = 2"), Money("0"));
    // Invoice 2 keeps its own charge of 9.99; the 5 computed from invoice 91's line must not land
    // on it.
    EXPECT_EQ(StoredMoney("select Charges from wInvoices where Invoice = 2"), Money("9.99"));
}

TEST_F(InvoiceServices, OpenLinesAreTotalledInTheirOrderAndNeverWrittenBack) {
    AppObj->Invoice = 2;
    AppObj->RefreshInvoices(true, false, false);
    coretest::StatementLog log(DoruMod->Corvella);
    AppObj->RefreshUnpaidJournal(1, 1, "TBRA");
    // One statement is the query for the lines, which leaves no room for an update of invoice 2,
    // still current in the list.
    EXPECT_EQ(log.Total(), 1);
    EXPECT_EQ(AppObj->ICharges, Money("101.5"));
    EXPECT_EQ(AppObj->IPayment, Money("0"));
    EXPECT_EQ(AppObj->IBalance, Money("101.5"));
    std::vector<int> recs;
    Dataset& journal = DoruMod->wJournal;
    for (journal.First(); !journal.Eof(); journal.Next())
        recs.push_back(journal.FieldByName("Rec").AsInteger());
    // Not ascending by Rec: 10 comes between 7 and 8. The order is therefore compared in full and
    // not only the count.
    EXPECT_EQ(recs, (std::vector<int>{6, 7, 10, 8, 9}));

    // The association is matched with its case, so "tbra" finds no lines, and the totals drop from
    // 101.5 to zero instead of lingering.
    AppObj->RefreshUnpaidJournal(1, 1, "tbra");
    EXPECT_EQ(DoruMod->wJournal.RecordCount(), 0);
    EXPECT_EQ(AppObj->IBalance, Money("0"));
}

// --- the invoice screens ---------------------------------------------------------------------

class InvoiceScreenState : public InvoiceServices {
protected:
    // The screens are registered after the base setup, once the database and the sign-in are in
    // place.
    void SetUp() override {
        InvoiceServices::SetUp();
        RegisterInvoiceScreenForms();
    }
    // Registers an empty set of screens before the database fixture goes, so that tests on the
    // plain fixture do not run with these screens.
    void TearDown() override {
        RegisterInvoiceScreens({});
        InvoiceServices::TearDown();
    }
    // A template because the numbered invoice and the open lines have different screen classes
    // with the same members. A null screen ends the checks at the first line, before anything is
    // dereferenced.
    template <class Screen>
    static void ExpectState(const Screen* screen, const char* status, bool buttonsShown) {
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->Caption(), "Invoice");
        EXPECT_TRUE(screen->FullWindow());
        EXPECT_EQ(screen->Status->text().toStdString(), status);
        // isHidden tells whether the button itself was hidden. isVisible would also be false for a
        // button whose window is not on display, so it could not tell the two states apart.
        EXPECT_EQ(!screen->PayBtn->isHidden(), buttonsShown);
        EXPECT_EQ(!screen->AddBtn->isHidden(), buttonsShown);
        // A numbered invoice is never deleted whole: only the open lines offer it.
        EXPECT_EQ(!screen->DelInvoiceBtn->isHidden(),
                  (buttonsShown && std::is_same_v<Screen, TUnpaidInvoiceFrm>));
    }
};

TEST_F(InvoiceScreenState, AStoredInvoiceShowsPaidOrOpenWithItsButtons) {
    AddInvoice(90, 1, false);
    AddLine(90, "4.5", "0");
    struct Case {
        int invoice;
        bool paid;
        const char* status;
    };
    // Number 999 has no stored row and counts as open, with an empty wInvoice. Invoice 2 stands
    // last because the totals checked after the loop are those of the final refresh.
    const Case cases[] = {
        {1, true, "PAID"}, {90, false, "OPEN"}, {999, false, "OPEN"}, {2, true, "PAID"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invoice);
        AppObj->Invoice = c.invoice;
        // Starts from the opposite of the expected state, so a refresh that leaves IPaid untouched
        // fails every case.
        AppObj->IPaid = !c.paid;
        AppObj->RefreshInvoice();
        EXPECT_EQ(AppObj->IPaid, c.paid);
        EXPECT_EQ(DoruMod->wInvoice.RecordCount(), c.invoice == 999 ? 0 : 1);
        ExpectState(InvoiceFrm, c.status, !c.paid);
    }
    EXPECT_EQ(AppObj->IPayment, Money("9.99"));  // invoice 2's lines, the last refresh
    EXPECT_EQ(AppObj->ICharges, Money("9.99"));  // the pass's charge and payment
}

TEST_F(InvoiceScreenState, TheOpenLinesScreenIsAlwaysOpenWithAllButtons) {
    // Cleared so that a non-null pointer afterwards shows that the refresh itself supplied the
    // screen.
    UnpaidInvoiceFrm = nullptr;
    AppObj->IPaid = true;
    AppObj->RefreshUnpaidInvoice(1, 1, "TBRA");
    EXPECT_FALSE(AppObj->IPaid);
    EXPECT_EQ(AppObj->IBalance, Money("101.5"));
    ExpectState(UnpaidInvoiceFrm, "OPEN", true);
    // The label holds the text OPEN but is hidden on this screen, so the text check above says
    // nothing about what the user sees.
    EXPECT_TRUE(UnpaidInvoiceFrm->Status->isHidden());

    // Once shown paid elsewhere, the buttons come back.
    UnpaidInvoiceFrm->SetPayVisible(false);
    // Another event, on the screen whose buttons were just hidden: each refresh has to set the
    // buttons again and not rely on how the screen was left.
    AppObj->RefreshUnpaidInvoice(3, 1, "HDS");
    ExpectState(UnpaidInvoiceFrm, "OPEN", true);
}

// --- the whole-event pass -----------------------------------------------------------------------

TEST(InvoiceMath, AQuantityChangesTheChargeOnlyOfALineWithAUnitPrice) {
    using platform::db::Value;
    struct Case {
        Value price;
        Value quantity;
        // Empty means the line's charge is to be left as it is, which differs from a charge of
        // zero.
        std::optional<Currency> charge;
    };
    // A quantity of 0 with a price of 35 is a real result, a charge of 0, while a zero price, a
    // null price or a null quantity gives no result at all. 12.3456 x 2 = 24.6912 keeps all four
    // decimals.
    const Case cases[] = {
        {Money("35"), int32_t{3}, Money("105")},
        {Money("12.3456"), int32_t{2}, Money("24.6912")},
        {Money("35"), int32_t{0}, Money("0")},
        {Money("0"), int32_t{2}, std::nullopt},  // a stall or a fee: no unit price
        {Value{}, int32_t{2}, std::nullopt},
        {Money("35"), Value{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ChargeForQuantity(c.price, c.quantity), c.charge);
}

// Prepares a purchase by account 1: a full address in the database, a pass price of 9.99 on event
// 2, and that event selected in AppObj. Tests that buy for another event change AppObj->Event,
// since the purchase is stored for the event AppObj names.
class PassPurchase : public InvoiceServices {
protected:
    void SetUp() override {
        InvoiceServices::SetUp();
        fx->Execute(
            "update wNames set Address = '1 Lake St', City = 'Reno', State = 'NV', Zip = '89501' "
            "where CustID = 1");
        fx->Execute("update wEvents set PayAllAmt = 9.99 where ProducerID = 1 and Event = 2");
        AppObj->GetDefaults("tavrolan");
        AppObj->ProducerID = 1;
        AppObj->Association = "TBRA";
        AppObj->Event = 2;
        // GetEvent takes no arguments, so the producer, association and event are set on AppObj
        // before it. A failed assertion here makes GoogleTest skip the test body.
        ASSERT_TRUE(AppObj->GetEvent());  // the pay-to-watch event
    }
    // The replaced clock outlives a single test, so it is put back here, where it also happens
    // when a test stops half-way.
    void TearDown() override {
        platform::os::SetNowForTesting({});
        InvoiceServices::TearDown();
    }
    // A pay-to-watch event of producer 1 of its own, offering its pass at this price.
    void AddEvent(int event, const char* price) const {
        // The price is pasted in as a literal, so a value such as 92233720368547.7580 reaches the
        // database without passing through a floating-point number.
        fx->Execute(
            "insert into wEvents (ProducerID, Association, Event, EName, PayWatch, "
            "PayAllAmt) values (1, 'TBRA', " +
            std::to_string(event) + ", 'Pass " + std::to_string(event) + "', TRUE, " + price + ")");
    }
};

// With the computer's clock far from the server's, the rows carry the server's day; the amounts,
// the name and the address are the database's own, whatever the client holds.
TEST_F(PassPurchase, BothRowsAreStoredColumnByColumn) {
    AppObj->Invoice = 2;
    AppObj->Paid = false;
    AppObj->PayAllAmt = Money("0.01");  // a modified client's price: not the one stored
    AppObj->RName = "Somebody Else";
    AppObj->Address = "elsewhere";
    platform::os::SetNowForTesting([] { return testsupport::LocalNoon(testsupport::kToday); });
    const platform::db::Date serverDay = fx->ServerToday();
    // If both days were the same, the date checks below could not tell the server's day from the
    // client's, so the test stops here.
    ASSERT_NE(serverDay, testsupport::kToday);
    AppObj->PayAllPmt();
    EXPECT_TRUE(AppObj->Paid);
    ASSERT_GE(AppObj->Invoice, 100);  // the server's number, past the demo rows
    const std::string number = std::to_string(AppObj->Invoice);

    // Reading through a separate connection shows that the purchase was committed, not just
    // visible to the client that made it.
    platform::db::Connection other(testsupport::OwnerParams(fx->db));
    other.Open();
    Dataset inv(other);
    inv.SetSQL("select * from wInvoices where Invoice = " + number);
    inv.Open();
    ASSERT_EQ(inv.RecordCount(), 1);
    EXPECT_EQ(inv.FieldByName("ProducerID").AsInteger(), 1);
    EXPECT_EQ(inv.FieldByName("Association").AsString(), "TBRA");
    EXPECT_EQ(inv.FieldByName("Event").AsInteger(), 2);
    EXPECT_EQ(inv.FieldByName("IDate").AsDate(), serverDay);
    EXPECT_EQ(inv.FieldByName("CustID").AsInteger(), 1);
    EXPECT_EQ(inv.FieldByName("CustName").AsString(), "Dana Demo");
    EXPECT_TRUE(inv.FieldByName("PayWatch").AsBoolean());
    EXPECT_EQ(inv.FieldByName("Terms").AsString(), "Cash");
    EXPECT_EQ(inv.FieldByName("Address").AsString(), "1 Lake St");
    // Joined from the City, State and Zip stored in setup: Reno, NV and 89501.
    EXPECT_EQ(inv.FieldByName("CSZ").AsString(), "Reno, NV 89501");
    EXPECT_FALSE(inv.FieldByName("InHouse").AsBoolean());
    EXPECT_EQ(inv.FieldByName("IMemo").AsString(), "Summer Barrel Futurity");
    EXPECT_EQ(inv.FieldByName("Charges").AsCurrency(), Money("9.99"));
    EXPECT_EQ(inv.FieldByName("Payment").AsCurrency(), Money("9.99"));
    EXPECT_EQ(inv.FieldByName("Balance").AsCurrency(), Money("0"));
    EXPECT_TRUE(inv.FieldByName("Paid").AsBoolean());
    EXPECT_EQ(inv.FieldByName("PmtType").AsString(), "CH");

    // A purchase writes two journal lines under one invoice, told apart by PayAll: this one
    // charges 9.99 as credit, the other pays 9.99 as debit, which gives the invoice its balance of
    // 0.
    Dataset charge(other);
    charge.SetSQL("select * from wJournal where PayAll = false and Invoice = " + number);
    charge.Open();
    ASSERT_EQ(charge.RecordCount(), 1);
    EXPECT_EQ(charge.FieldByName("CustID").AsInteger(), 1);
    EXPECT_EQ(charge.FieldByName("Event").AsInteger(), 2);
    EXPECT_EQ(charge.FieldByName("Memo").AsString(), "Summer Barrel Futurity");
    EXPECT_EQ(charge.FieldByName("Qty").AsInteger(), 1);
    EXPECT_EQ(charge.FieldByName("JDate").AsDate(), serverDay);
    EXPECT_EQ(charge.FieldByName("Credit").AsCurrency(), Money("9.99"));
    EXPECT_EQ(charge.FieldByName("Debit").AsCurrency(), Money("0"));
    EXPECT_TRUE(charge.FieldByName("Fixed").AsBoolean());
    EXPECT_TRUE(charge.FieldByName("Paid").AsBoolean());

    Dataset line(other);
    line.SetSQL("select * from wJournal where PayAll = true and Invoice = " + number);
    line.Open();
    ASSERT_EQ(line.RecordCount(), 1);
    EXPECT_EQ(line.FieldByName("UserName").AsString(), coretest::kDemoEmail);
    EXPECT_EQ(line.FieldByName("CustID").AsInteger(), 1);
    EXPECT_EQ(line.FieldByName("ProducerID").AsInteger(), 1);
    EXPECT_EQ(line.FieldByName("Association").AsString(), "TBRA");
    EXPECT_EQ(line.FieldByName("Event").AsInteger(), 2);
    EXPECT_FALSE(line.FieldByName("isProduct").AsBoolean());
    EXPECT_EQ(line.FieldByName("JDate").AsDate(), serverDay);
    EXPECT_EQ(line.FieldByName("RName").AsString(), "Dana Demo");
    EXPECT_EQ(line.FieldByName("Memo").AsString(), "Summer Barrel Futurity");
    EXPECT_TRUE(line.FieldByName("PayAll").AsBoolean());
    EXPECT_EQ(line.FieldByName("Qty").AsInteger(), 1);
    EXPECT_EQ(line.FieldByName("Price").AsCurrency(), Money("9.99"));
    EXPECT_EQ(line.FieldByName("PmtType").AsString(), "CH");
    // Three quarters of 9.99 is 7.4925, which fits four decimals without rounding.
    EXPECT_EQ(line.FieldByName("PDebit").AsCurrency(), Money("7.4925"));
    EXPECT_EQ(line.FieldByName("Debit").AsCurrency(), Money("9.99"));
    EXPECT_EQ(line.FieldByName("Credit").AsCurrency(), Money("0"));
    EXPECT_EQ(line.FieldByName("Account").AsString(), "CPayments");
    EXPECT_TRUE(line.FieldByName("Paid").AsBoolean());
}

// The producer's three quarters, rounded half to even at the fourth decimal.
TEST_F(PassPurchase, TheStoredShareIsRoundedHalfToEven) {
    struct Case {
        const char *price, *share;
    };
    // The first two are exact ties: 0.0006 gives 0.00045, which goes down to the even 0.0004, and
    // 0.0002 gives 0.00015, which goes up to the even 0.0002. The next two are no ties: 0.000075
    // rounds to 0.0001 and 0.000225 to 0.0002. The last two need no rounding.
    const Case cases[] = {{"0.0006", "0.0004"}, {"0.0002", "0.0002"}, {"0.0001", "0.0001"},
                          {"0.0003", "0.0002"}, {"12.5", "9.375"},    {"0", "0"}};
    int event = 70;  // a pass of an event of its own each: an account buys one per event
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        AddEvent(event, c.price);
        AppObj->Event = event++;
        ASSERT_TRUE(AppObj->PayAllPmt());
        EXPECT_EQ(StoredMoney("select PDebit from wJournal where PayAll = true and Invoice = " +
                              std::to_string(AppObj->Invoice)),
                  Money(c.share));
    }
}

// The database refuses: an event that offers no pass, a price whose share overflows, a failing
// journal insert. Nothing is stored, the client's invoice stays, the error reaches the caller and
// a later purchase goes through.
TEST_F(PassPurchase, ARefusedPurchaseStoresNothingAndReachesTheCaller) {
    // The price itself fits a 64-bit integer at four decimals. Multiplied by 0.75 the result has
    // six decimals, about 6.9e19 units, well above the 64-bit limit of about 9.2e18.
    AddEvent(80, "92233720368547.7580");  // the share's millionths overflow
    fx->Execute("create exception journal_refused 'journal refused'");
    // Refuses journal lines of event 2 alone, so the other two events in the loop fail for their
    // own reasons and not because of this trigger.
    fx->Execute(
        "create trigger wjournal_refuse for wJournal before insert as "
        "begin if (new.Event = 2) then exception journal_refused; end");
    const int invoicesBefore = fx->CountRows("select * from wInvoices");
    const int linesBefore = fx->CountRows("select * from wJournal");
    // Event 2 comes last on purpose: AppObj->Event still holds it after the loop, and the later
    // purchase relies on that.
    for (int event : {81, 80, 2}) {
        SCOPED_TRACE(event);
        AppObj->Event = event;
        AppObj->Invoice = 2;
        AppObj->Paid = false;
        EXPECT_THROW(AppObj->PayAllPmt(), platform::db::DbError);
        EXPECT_EQ(AppObj->Invoice, 2);
        EXPECT_FALSE(AppObj->Paid);
        // A refusal must not leave a transaction open on the shared connection, since the next
        // purchase runs on that same connection.
        EXPECT_FALSE(DoruMod->Corvella.InTransaction());
    }
    EXPECT_EQ(fx->CountRows("select * from wInvoices"), invoicesBefore);
    EXPECT_EQ(fx->CountRows("select * from wJournal"), linesBefore);

    fx->Execute("drop trigger wjournal_refuse");
    AppObj->PayAllPmt();
    EXPECT_TRUE(AppObj->Paid);
    // Exactly one row: the refused attempt for this event left nothing behind, and it did not use
    // up the account's one pass for the event.
    EXPECT_EQ(fx->CountRows("select * from wInvoices where ProducerID = 1 and Event = 2"), 1);
    EXPECT_EQ(fx->CountRows(
                  "select * from wJournal where PayAll = TRUE and Event = 2 and ProducerID = 1"),
              1);
}

}  // namespace
