// The ledger, both invoice screens, the two confirmations and the cheque payment, driven through
// their widgets on a fresh demo database (account 1: paid invoices 1 and 2, open lines 6-10 of
// event 1/TBRA/1, of which 8, 9 and 10 are fixed).

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/ScreenNames.h"
#include "client/core/ScreenTable.h"
#include "client/screens/billing/DeleteInvoiceFrmU.h"
#include "client/screens/billing/DeleteJournalRecFrmU.h"
#include "client/screens/billing/InvoiceFrmU.h"
#include "client/screens/billing/LedgerFrmU.h"
#include "client/screens/billing/LedgerRules.h"
#include "client/screens/billing/PaymentFrmU.h"
#include "client/screens/billing/UnpaidInvoiceFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/LayoutGrid.h"
#include "tests/support/DelayingProxy.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/DoublePress.h"
#include "tests/support/client/GridFit.h"
#include "tests/support/client/OtherComputer.h"
#include "tests/support/client/StatementLog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <set>

namespace {

using platform::ui::TDbGrid;

// --- the ledger's boxes -----------------------------------------------------------------------

TEST(LedgerRules, EachBoxUnchecksTheOthersAndDecidesTheLists) {
    struct Case {
        LedgerBox box;
        LedgerBoxes before;  // the clicked box already in its new state
        LedgerBoxes after;
        bool openLines;
        LedgerGrids grids;
    };
    const Case cases[] = {
        {LedgerBox::ShowAll, {true, true, true}, {true, false, false}, true, {true, true}},
        {LedgerBox::ShowAll, {true, false, false}, {true, false, false}, false, {true, false}},
        {LedgerBox::ShowAll,
         {false, true, false},
         {false, false, false},
         true,
         {true, true}},  // unchecked by the click
        {LedgerBox::ShowUnpaid, {true, false, true}, {false, false, true}, true, {false, true}},
        {LedgerBox::ShowUnpaid, {false, true, true}, {false, false, true}, false, {false, false}},
        {LedgerBox::ShowPaid, {true, true, true}, {false, true, false}, true, {true, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxesAfterClick(c.box, c.before), c.after) << static_cast<int>(c.box);
        EXPECT_EQ(GridsAfterRule(c.box, c.openLines), c.grids) << static_cast<int>(c.box);
    }
    EXPECT_EQ(GridsOnShow(false, true), (LedgerGrids{true, false}));
    EXPECT_EQ(GridsOnShow(true, false), (LedgerGrids{false, true}));
}

TEST(LedgerRules, TheLineInTheInvoiceListsPlaceNamesWhatWasNotFound) {
    EXPECT_EQ(LedgerEmptyNote({true, false, false}, true, false), "No invoices.");
    EXPECT_EQ(LedgerEmptyNote({false, true, false}, false, false), "No paid invoices.");
    EXPECT_EQ(LedgerEmptyNote({false, false, true}, false, false), "Nothing is unpaid.");
    EXPECT_EQ(LedgerEmptyNote({false, false, false}, false, false), "Nothing is unpaid.");
    EXPECT_EQ(LedgerEmptyNote({false, false, true}, true, false), "");  // the event buttons show
    EXPECT_EQ(LedgerEmptyNote({true, false, false}, false, true), "");
    EXPECT_EQ(LedgerEmptyNote({false, false, true}, false, true), "");  // unpaid invoices held
}

// --- the screens --------------------------------------------------------------------------------

template <class T>
void Drop(T*& form) {
    delete form;  // its global is cleared with it
    form = nullptr;
}

class BillingScreens : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fx = std::make_unique<coretest::DataModuleFixture>(
            "billing_screens", true, [this](InstallSettings& settings) {
                if (linkDelay_.count() == 0) return;
                link_ = std::make_unique<testsupport::DelayingProxy>(settings.dbPort, linkDelay_);
                settings.dbPort = link_->Port();
            });
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
        AppObj->Email = coretest::kDemoEmail;
        AppObj->RName = "Dana Demo";
        AppObj->Bill_Min = platform::db::Currency::Parse("1.5");
        AppObj->CPayments = "CPayments";
    }
    void TearDown() override {
        DropScreens();
        fx.reset();
        link_.reset();
        QLocale::setDefault(QLocale::system());
    }
    // The screens follow the data module they were made with: each test makes its own.
    static void DropScreens() {
        Drop(DeleteJournalRecFrm);
        Drop(DeleteInvoiceFrm);
        Drop(PaymentFrm);
        Drop(InvoiceFrm);
        Drop(UnpaidInvoiceFrm);
        Drop(LedgerFrm);
    }

    static TUnpaidInvoiceFrm& OpenLines(int producer, const char* association, int event) {
        TUnpaidInvoiceFrm& screen = *platform::ui::CreateForm(UnpaidInvoiceFrm);
        screen.ProducerID = producer;
        screen.Association = association;
        screen.Event = event;
        screen.Show();
        return screen;
    }
    static int RowOf(int rec) {
        EXPECT_TRUE(DoruMod->wJournal.Locate({"REC"}, {rec})) << rec;
        return DoruMod->wJournal.RecNo();
    }
    std::set<int> RecsOf(const std::string& where) const {
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        platform::db::Dataset q(other);
        q.SetSQL("select Rec from wJournal where " + where);
        q.Open();
        std::set<int> recs;
        for (q.First(); !q.Eof(); q.Next()) recs.insert(q.FieldAt(0).AsInteger());
        return recs;
    }
    std::string StoredText(const std::string& sql) const {
        // The owner reads what is stored, the cheques too (not the client's to read).
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        platform::db::Dataset q(other);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? std::string() : q.FieldAt(0).AsString();
    }
    static void RunEvents() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // The account's stored bank details, with this routing number.
    static void UseBankDetails(const char* route = "011000015") {
        AppObj->Account_Number = "0000123456";
        AppObj->Account_Name = "Dana Demo";
        AppObj->Bank_Name = "Demo Savings Bank";
        AppObj->Bank_Route = route;
    }
    // The payment screen of the demo's open lines of 1/TBRA/1, opened with stored bank details;
    // what another computer does meanwhile, then Make Payment: nothing is paid, the box says
    // `told`, and the ledger shows with the account's invoices.
    // `cheques`: stored afterwards, the demo's own and any the other computer paid with.
    void PayAfterAnotherComputer(const std::function<void(coretest::OtherComputer&)>& meanwhile,
                                 const std::string& told, const std::string& invoices,
                                 const std::string& cheques) const {
        UseBankDetails();
        OpenLines(1, "TBRA", 1).PayBtn->click();
        ASSERT_NE(PaymentFrm, nullptr);
        EXPECT_EQ(PaymentFrm->Amount->text(), "101.50");
        coretest::OtherComputer other(fx->db);
        meanwhile(other);

        PaymentFrm->PayBtn->click();
        EXPECT_EQ(fx->dialogs->LastText(), told);
        EXPECT_FALSE(PaymentFrm->Visible());
        ASSERT_NE(LedgerFrm, nullptr);
        EXPECT_TRUE(LedgerFrm->Visible());
        EXPECT_EQ(StoredText("select count(*) from wChecks"), cheques);
        EXPECT_EQ(StoredText("select count(*) from wInvoices"), invoices);
    }

    std::chrono::milliseconds linkDelay_{0};  // the database behind a delaying link when set
    std::unique_ptr<testsupport::DelayingProxy> link_;
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

// The database 60 ms away each way, as on a real network.
class BillingOverASlowLink : public BillingScreens {
protected:
    BillingOverASlowLink() { linkDelay_ = std::chrono::milliseconds(60); }
};

TEST_F(BillingOverASlowLink, ADoubleClickOnMakePaymentPaysOnceWithOneOutcome) {
    UseBankDetails();
    OpenLines(1, "TBRA", 1).PayBtn->click();
    ASSERT_NE(PaymentFrm, nullptr);
    const auto took = clienttest::PressTwiceWithinTheDelay(PaymentFrm->PayBtn);
    EXPECT_GE(took, 2 * linkDelay_) << "the second press came after the first had ended";
    EXPECT_TRUE(fx->dialogs->Texts().empty()) << fx->dialogs->LastText();
    ASSERT_NE(LedgerFrm, nullptr);
    EXPECT_TRUE(LedgerFrm->Visible());
    EXPECT_FALSE(PaymentFrm->Visible());
    EXPECT_EQ(StoredText("select count(*) from wChecks"), "2");  // the demo's own and this one
    EXPECT_EQ(StoredText("select count(*) from wInvoices"), "3");
    EXPECT_TRUE(RecsOf("CustID = 1 and Invoice = -1").empty());
}

TEST_F(BillingOverASlowLink, APaymentThatFailsTakesTheNextPress) {
    UseBankDetails("");  // incomplete: refused before anything is written
    OpenLines(1, "TBRA", 1).PayBtn->click();
    ASSERT_NE(PaymentFrm, nullptr);
    clienttest::PressTwiceWithinTheDelay(PaymentFrm->PayBtn);
    EXPECT_EQ(fx->dialogs->Texts().size(), 1u);
    PaymentFrm->Bank_Route->setText("011000015");
    QTest::mouseClick(PaymentFrm->PayBtn, Qt::LeftButton);
    EXPECT_FALSE(PaymentFrm->Visible()) << fx->dialogs->LastText();
    EXPECT_EQ(StoredText("select count(*) from wChecks"), "2");
}

TEST_F(BillingScreens, TheLedgerShowsItsListsAndEachBoxClickRunsItsRuleOnce) {
    TLedgerFrm& ledger = *platform::ui::CreateForm(LedgerFrm);
    ledger.Show();
    EXPECT_TRUE(ledger.ShowAllCk->isChecked());
    EXPECT_TRUE(ledger.UnPaidInvoicesLayoutGrid->isVisibleTo(&ledger));
    EXPECT_TRUE(ledger.InvoicesGrid->isVisibleTo(&ledger));
    ASSERT_EQ(DoruMod->wUnpaidInvoices.RecordCount(), 1);
    EXPECT_EQ(DoruMod->wInvoices.RecordCount(), 2);
    auto* eventButton =
        ledger.UnPaidInvoicesLayoutGrid->Panel(0)->findChild<QPushButton*>("UnpaidGridButton");
    ASSERT_NE(eventButton, nullptr);
    EXPECT_EQ(eventButton->text(), "Spring Barrel Classic");

    coretest::StatementLog log(DoruMod->Corvella);
    struct Step {
        QCheckBox* box;
        bool all, unpaid, paid;
        bool eventsShown, invoicesShown;
        int invoices;
    };
    const Step steps[] = {
        {ledger.ShowPaidCk, false, false, true, false, true, 2},
        {ledger.ShowUnpaidCk, false, true, false, true, false, 0},
        {ledger.ShowAllCk, true, false, false, true, true, 2},
    };
    for (const Step& s : steps) {
        log.Clear();
        s.box->click();
        EXPECT_EQ(log.Count("select distinct e.ENAME"), 1) << s.box->text().toStdString();
        EXPECT_EQ(ledger.ShowAllCk->isChecked(), s.all);
        EXPECT_EQ(ledger.ShowUnpaidCk->isChecked(), s.unpaid);
        EXPECT_EQ(ledger.ShowPaidCk->isChecked(), s.paid);
        EXPECT_EQ(ledger.UnPaidInvoicesLayoutGrid->isVisibleTo(&ledger), s.eventsShown)
            << s.box->text().toStdString();
        EXPECT_EQ(ledger.InvoicesGrid->isVisibleTo(&ledger), s.invoicesShown)
            << s.box->text().toStdString();
        EXPECT_EQ(DoruMod->wInvoices.RecordCount(), s.invoices);
    }

    // A row's "View" opens that invoice.
    ASSERT_TRUE(ledger.InvoicesGrid->ClickButton(1, ledger.InvoicesGrid->ColumnOf("View")));
    ASSERT_NE(InvoiceFrm, nullptr);
    EXPECT_TRUE(InvoiceFrm->Visible());
    EXPECT_EQ(AppObj->Invoice, 1);  // the older of the two
    EXPECT_EQ(AppObj->Path, "LedgerFrm");
    InvoiceFrm->BackBtn->click();
    EXPECT_TRUE(ledger.Visible());

    // An event button opens that event's open lines.
    ledger.UnPaidInvoicesLayoutGrid->ClickRow(0);
    ASSERT_NE(UnpaidInvoiceFrm, nullptr);
    EXPECT_TRUE(UnpaidInvoiceFrm->Visible());
    EXPECT_FALSE(ledger.Visible());
    EXPECT_EQ(UnpaidInvoiceFrm->Event, 1);
    EXPECT_EQ(UnpaidInvoiceFrm->Association, "TBRA");
    EXPECT_EQ(AppObj->Invoice, -1);
    EXPECT_EQ(DoruMod->wJournal.RecordCount(), 5);
}

// The boxes lie in the body's own column right above the lists they choose, and the tool bar's
// title stays centred on the window.
TEST_F(BillingScreens, TheLedgersBoxesLieAboveItsListsAndTheTitleStaysCentred) {
    TLedgerFrm& ledger = *platform::ui::CreateForm(LedgerFrm);
    ledger.Show();
    ledger.resize(800, 600);
    QApplication::processEvents();
    const QRect grid = QRect(ledger.UnPaidInvoicesLayoutGrid->mapTo(&ledger, QPoint(0, 0)),
                             ledger.UnPaidInvoicesLayoutGrid->size());
    QWidget* toolBar = ledger.findChild<QWidget*>("ToolBar1");
    ASSERT_NE(toolBar, nullptr);
    const int bar = toolBar->height();
    for (QCheckBox* box : {ledger.ShowAllCk, ledger.ShowUnpaidCk, ledger.ShowPaidCk}) {
        const QRect r(box->mapTo(&ledger, QPoint(0, 0)), box->size());
        EXPECT_GE(r.top(), bar) << box->text().toStdString() << " lies in the tool bar";
        EXPECT_LE(r.bottom(), grid.top()) << box->text().toStdString();
        EXPECT_LT(grid.top() - r.bottom(), 20) << box->text().toStdString() << " floats apart";
    }
    auto* title = toolBar->findChild<QLabel*>("ENameFld");
    ASSERT_NE(title, nullptr);
    const int centre = title->mapTo(&ledger, title->rect().center()).x();
    EXPECT_NEAR(centre, ledger.width() / 2, 4);
}

// A choice that finds no invoice says so in one line of plain text in the list's place, and the
// boxes stay at the top of the window whatever is hidden below them.
TEST_F(BillingScreens, AFilterThatFindsNoInvoiceSaysSoInOneLineRightUnderTheBoxes) {
    fx->Execute("delete from wJournal where CustID = 1 and Invoice = -1");  // no open lines
    TLedgerFrm& ledger = *platform::ui::CreateForm(LedgerFrm);
    ledger.Show();
    ledger.resize(800, 600);
    QWidget* boxes = ledger.ShowAllCk;  // the strip's boxes, not the strip: they are what shows
    QApplication::processEvents();
    const int boxesTop = boxes->mapTo(&ledger, QPoint(0, 0)).y();
    auto* note = ledger.findChild<QLabel*>("LedgerEmptyNote");

    struct Step {
        QCheckBox* box;
        const char* note;
    };
    const Step steps[] = {
        {ledger.ShowUnpaidCk, "Nothing is unpaid."},
        {ledger.ShowPaidCk, nullptr},
        {ledger.ShowAllCk, nullptr},
    };
    for (const Step& s : steps) {
        s.box->click();
        QApplication::processEvents();
        const std::string name = s.box->text().toStdString();
        EXPECT_EQ(boxes->mapTo(&ledger, QPoint(0, 0)).y(), boxesTop) << name;
        ASSERT_NE(note, nullptr) << "no line for a list that finds nothing";
        if (s.note == nullptr) {
            EXPECT_FALSE(note->isVisibleTo(&ledger)) << name;
            EXPECT_TRUE(ledger.InvoicesGrid->isVisibleTo(&ledger)) << name;
            continue;
        }
        EXPECT_TRUE(note->isVisibleTo(&ledger)) << name;
        EXPECT_EQ(note->text().toStdString(), s.note);
        EXPECT_EQ(note->textFormat(), Qt::PlainText);
        const int noteTop = note->mapTo(&ledger, QPoint(0, 0)).y();
        const int boxesBottom = boxes->mapTo(&ledger, QPoint(0, boxes->height())).y();
        EXPECT_GE(noteTop, boxesBottom) << name;
        EXPECT_LT(noteTop - boxesBottom, 20) << name << ": the line floats apart from the boxes";
    }

    // Another account without any invoice: each choice names what it found none of.
    AppObj->CustID = 999;
    const Step none[] = {
        {ledger.ShowPaidCk, "No paid invoices."},
        {ledger.ShowUnpaidCk, "Nothing is unpaid."},
        {ledger.ShowAllCk, "No invoices."},
    };
    for (const Step& s : none) {
        s.box->click();
        QApplication::processEvents();
        const std::string name = s.box->text().toStdString();
        EXPECT_EQ(boxes->mapTo(&ledger, QPoint(0, 0)).y(), boxesTop) << name;
        EXPECT_FALSE(ledger.InvoicesGrid->isVisibleTo(&ledger)) << name;
        EXPECT_FALSE(ledger.UnPaidInvoicesLayoutGrid->isVisibleTo(&ledger)) << name;
        EXPECT_TRUE(note->isVisibleTo(&ledger)) << name;
        EXPECT_EQ(note->text().toStdString(), s.note) << name;
        EXPECT_LT(note->mapTo(&ledger, QPoint(0, 0)).y() - boxesTop, 60) << name;
    }
    ledger.Hide();
    ledger.Show();
    EXPECT_EQ(note->text().toStdString(), "No invoices.");
    EXPECT_TRUE(note->isVisibleTo(&ledger));
}

// At the window's own size every header and every amount or memo of the demo's rows shows whole,
// the stated widths kept as the least.
TEST_F(BillingScreens, TheGridsShowTheirHeadersAndCellsWholeAtTheDefaultSize) {
    struct Case {
        const char* screen;
        std::function<TDbGrid&()> open;
    };
    const Case cases[] = {
        {"ledger",
         []() -> TDbGrid& {
             TLedgerFrm& ledger = *platform::ui::CreateForm(LedgerFrm);
             ledger.Show();
             return *ledger.InvoicesGrid;
         }},
        {"open lines", []() -> TDbGrid& { return *OpenLines(1, "TBRA", 1).wJournalGrid; }},
        {"stored invoice",
         []() -> TDbGrid& {
             AppObj->Invoice = 2;
             TInvoiceFrm& screen = *platform::ui::CreateForm(InvoiceFrm);
             screen.Show();
             return *screen.wJournalGrid;
         }},
    };
    for (const Case& c : cases) {
        TDbGrid& grid = c.open();
        grid.window()->resize(800, 600);
        RunEvents();
        ASSERT_GT(grid.model()->rowCount(), 0) << c.screen;
        EXPECT_EQ(clienttest::CutOffTexts(grid), std::vector<std::string>{}) << c.screen;
        for (int col = 0; col < grid.model()->columnCount(); ++col) {
            if (grid.isColumnHidden(col)) continue;
            EXPECT_GE(grid.columnWidth(col), grid.Column(col).width) << c.screen << " " << col;
        }
        DropScreens();
    }
}

TEST_F(BillingScreens, AnAccountWithNothingSeesNeitherListAndCannotOpenAnInvoice) {
    fx->Execute(
        "insert into wNames (CustID, EMail, RName) values (700, 'none@tavrolan.test', 'No One')");
    AppObj->CustID = 700;
    AppObj->Invoice = 5;
    TLedgerFrm& ledger = *platform::ui::CreateForm(LedgerFrm);
    ledger.Show();
    EXPECT_FALSE(ledger.UnPaidInvoicesLayoutGrid->isVisibleTo(&ledger));
    EXPECT_FALSE(ledger.InvoicesGrid->isVisibleTo(&ledger));
    ledger.InvoicesGridClick();
    EXPECT_EQ(fx->dialogs->LastText(), "No Invoice to Open!");
    EXPECT_TRUE(ledger.Visible());
}

TEST_F(BillingScreens, TheOpenLinesOfferXOnlyOnLinesTheUserMayDeleteAndTakeCheckedEdits) {
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    TDbGrid& grid = *screen.wJournalGrid;
    EXPECT_EQ(screen.InvoiceFld->text(), "Open");
    EXPECT_EQ(screen.BalanceFld->text(), "$101.50");
    EXPECT_TRUE(screen.Status->isHidden());
    const int del = grid.ColumnOf("Delete");
    EXPECT_FALSE(grid.isColumnHidden(del));
    EXPECT_TRUE(grid.isColumnHidden(grid.ColumnOf("LOC")));
    EXPECT_TRUE(grid.isColumnHidden(grid.ColumnOf("DRAW")));
    for (int rec : {6, 7}) EXPECT_TRUE(grid.ButtonShown(RowOf(rec), del)) << rec;
    for (int rec : {8, 9, 10}) EXPECT_FALSE(grid.ButtonShown(RowOf(rec), del)) << rec;

    struct Edit {
        const char* column;
        QString text;
        bool taken;
    };
    const Edit edits[] = {
        {"HORSE", QString(61, 'x'), false},
        {"QTY", "10000", false},
        {"QTY", "-1", false},
        {"QTY", "0", false},
        {"QTY", "two", false},
        {"HORSE", "Storm", true},
        {"QTY", "3", true},
    };
    for (const Edit& e : edits) {
        fx->dialogs->Clear();
        EXPECT_EQ(grid.SetCellText(RowOf(6), grid.ColumnOf(e.column), e.text), e.taken)
            << e.column << " " << e.text.toStdString();
        RunEvents();
        EXPECT_EQ(fx->dialogs->Shown().empty(), e.taken) << e.column << " " << e.text.toStdString();
    }
    EXPECT_TRUE(grid.ToggleCheck(RowOf(6), grid.ColumnOf("CARRY")));
    RunEvents();
    EXPECT_EQ(StoredText("select Carry from wJournal where Rec = 6"), "True");
    EXPECT_EQ(StoredText("select Horse from wJournal where Rec = 6"), "Storm");
    EXPECT_EQ(StoredText("select Qty from wJournal where Rec = 6"), "3");

    // The animal column follows the event's flag; an event without a row leaves it as it was.
    const int horse = grid.ColumnOf("HORSE");
    screen.SetHorsesOn(1, "TBRA", 4);
    EXPECT_TRUE(grid.isColumnHidden(horse));
    screen.SetHorsesOn(9, "NONE", 9);
    EXPECT_TRUE(grid.isColumnHidden(horse));
    screen.SetHorsesOn(1, "TBRA", 1);
    EXPECT_FALSE(grid.isColumnHidden(horse));
}

TEST_F(BillingScreens, APaidStoredInvoiceShowsPaidReadOnlyWithoutDeleteOrButtons) {
    AppObj->Invoice = 1;
    TInvoiceFrm& screen = *platform::ui::CreateForm(InvoiceFrm);
    screen.Show();
    TDbGrid& grid = *screen.wJournalGrid;
    EXPECT_EQ(screen.Status->text(), "PAID");
    EXPECT_EQ(screen.InvoiceFld->text(), "1");
    EXPECT_EQ(screen.BalanceFld->text(), "$0.00");
    EXPECT_TRUE(grid.isColumnHidden(grid.ColumnOf("Delete")));
    EXPECT_FALSE(grid.isColumnHidden(grid.ColumnOf("DRAW")));
    EXPECT_FALSE(grid.isColumnHidden(grid.ColumnOf("LOC")));
    for (const char* field : {"HORSE", "QTY", "CARRY"})
        EXPECT_TRUE(grid.Column(grid.ColumnOf(field)).readOnly) << field;
    for (QPushButton* button : {screen.PayBtn, screen.AddBtn, screen.DelInvoiceBtn})
        EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(screen.Event, 3);
    EXPECT_EQ(DoruMod->wJournal.RecordCount(), 4);
}

TEST_F(BillingScreens, DeletingARaceEntryTakesItsPairAndReturnsToTheOpenLines) {
    fx->Execute(
        "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice, EOrder, "
        "Child, Credit) "
        "values (500, 1, 1, 'TBRA', 1, -1, 200, TRUE, 20)");
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    TDbGrid& grid = *screen.wJournalGrid;

    // Back changes nothing.
    ASSERT_TRUE(grid.ClickButton(RowOf(7), grid.ColumnOf("Delete")));
    ASSERT_NE(DeleteJournalRecFrm, nullptr);
    EXPECT_TRUE(DeleteJournalRecFrm->Visible());
    EXPECT_EQ(DeleteJournalRecFrm->Edit1->text(), "Delete Record?");
    DeleteJournalRecFrm->BackBtn->click();
    EXPECT_TRUE(screen.Visible());
    EXPECT_EQ(RecsOf("CustID = 1 and Invoice = -1").size(), 6u);

    ASSERT_TRUE(grid.ClickButton(RowOf(7), grid.ColumnOf("Delete")));
    DeleteJournalRecFrm->YesBtn->click();
    EXPECT_FALSE(DeleteJournalRecFrm->Visible());
    EXPECT_TRUE(screen.Visible());
    EXPECT_EQ(RecsOf("CustID = 1 and Invoice = -1"), (std::set<int>{6, 8, 9, 10}));
    EXPECT_EQ(DoruMod->wJournal.RecordCount(), 4);
    EXPECT_EQ(screen.BalanceFld->text(), "$76.50");
}

// The same account on another computer pays while this one's screens still show the open lines:
// each write here is told so in plain words and the screen shows what is stored now.
TEST_F(BillingScreens, TheLoserOfARaceReadsAPlainMessageAndAFreshScreen) {
    UseBankDetails();
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    TDbGrid& grid = *screen.wJournalGrid;
    ASSERT_TRUE(grid.ClickButton(RowOf(7), grid.ColumnOf("Delete")));
    coretest::OtherComputer other(fx->db);
    const int paid = other.PaysTheOpenLines();

    DeleteJournalRecFrm->YesBtn->click();
    EXPECT_EQ(fx->dialogs->LastText(), "This invoice was just paid on another computer.");
    EXPECT_FALSE(DeleteJournalRecFrm->Visible());
    EXPECT_TRUE(screen.Visible());
    EXPECT_EQ(DoruMod->wJournal.RecordCount(), 0);  // read again: nothing open any more
    EXPECT_EQ(screen.BalanceFld->text(), "$0.00");
    EXPECT_EQ(RecsOf("Invoice = " + std::to_string(paid)).size(), 6u);
}

TEST_F(BillingScreens, APaymentScreenOpenedBeforeAnotherComputerPaidPaysNothing) {
    PayAfterAnotherComputer([](coretest::OtherComputer& other) { other.PaysTheOpenLines(); },
                            "Nothing is due on this invoice: it has already been paid.", "3", "2");
}

// The invoice deleted on another computer while its payment screen was open: nothing was paid, and
// the screen says so and shows the ledger reloaded.
TEST_F(BillingScreens, APaymentScreenOpenedBeforeAnotherComputerDeletedTheInvoiceSaysItWasDeleted) {
    PayAfterAnotherComputer(
        [](coretest::OtherComputer& other) {
            other.Run(
                "delete from vJournal where CustID = 1 and ProducerID = 1 and Association = "
                "'TBRA' and Event = 1 and Invoice = -1");
        },
        "This invoice was just deleted on another computer.", "2", "1");
}

// A stored invoice names its own event wherever the name shows, whichever event was loaded before,
// and a numbered invoice offers no "Delete Invoice": only its lines go, one by one.
TEST_F(BillingScreens, AStoredInvoiceNamesItsOwnEventAndIsNotDeletedWhole) {
    fx->Execute(
        "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID, IDATE, "
        "IMEMO) "
        "values (70, 1, 'TBRA', 3, 1, FALSE, CURRENT_DATE, 'Winter Barrel Finals')");
    fx->Execute(
        "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice, Credit) "
        "values (501, 1, 1, 'TBRA', 3, 70, 12)");
    fx->Execute(
        "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice, Credit) "
        "values (502, 1, 1, 'TBRA', 3, 70, 8)");
    AppObj->ProducerID = 1;  // the event loaded before: not the invoice's
    AppObj->Association = "TBRA";
    AppObj->Event = 1;
    ASSERT_TRUE(AppObj->GetEvent());
    ASSERT_EQ(AppObj->EName, "Spring Barrel Classic");
    AppObj->Invoice = 70;
    TInvoiceFrm& screen = *platform::ui::CreateForm(InvoiceFrm);
    screen.Show();
    EXPECT_EQ(screen.Status->text(), "OPEN");
    EXPECT_EQ(screen.ENameFld->text(), "Winter Barrel Finals");
    EXPECT_EQ(AppObj->Event, 3);
    EXPECT_TRUE(screen.DelInvoiceBtn->isHidden());
    EXPECT_FALSE(screen.PayBtn->isHidden());
    screen.DelInvoiceBtnClick();
    EXPECT_TRUE(screen.Visible());

    // The line confirmation names it too, and returns here.
    TDbGrid& grid = *screen.wJournalGrid;
    ASSERT_TRUE(grid.ClickButton(RowOf(502), grid.ColumnOf("Delete")));
    ASSERT_NE(DeleteJournalRecFrm, nullptr);
    EXPECT_EQ(DeleteJournalRecFrm->ENameFld->text(), "Winter Barrel Finals");
    DeleteJournalRecFrm->YesBtn->click();
    EXPECT_TRUE(screen.Visible());
    EXPECT_EQ(RecsOf("Invoice = 70"), std::set<int>{501});
    EXPECT_EQ(RecsOf("Rec in (6, 7, 8, 9, 10)").size(), 5u);  // the other event's open lines stay

    // So does the payment, whose Back returns here.
    screen.PayBtn->click();
    ASSERT_NE(PaymentFrm, nullptr);
    EXPECT_EQ(PaymentFrm->EName_Lbl->text(), "Winter Barrel Finals");
    EXPECT_EQ(PaymentFrm->Amount->text(), "12.00");
    PaymentFrm->PmtBackBtn->click();
    EXPECT_TRUE(screen.Visible());
    EXPECT_FALSE(PaymentFrm->Visible());

    // An invoice whose event is gone is named by its memo.
    fx->Execute(
        "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID, IDATE, "
        "IMEMO) "
        "values (71, 1, 'TBRA', 77, 1, FALSE, CURRENT_DATE, 'Gone Event')");
    screen.Hide();
    AppObj->Invoice = 71;
    screen.Show();
    EXPECT_EQ(screen.ENameFld->text(), "Gone Event");
    EXPECT_EQ(AppObj->EName, "Gone Event");
}

// "Make Payment" on a stored invoice pays that invoice for the total of its lines, which is the
// balance the screen shows; another unpaid invoice and the open lines of the same event stay.
TEST_F(BillingScreens, AStoredInvoicePaysTheInvoiceShownForTheTotalOfItsLines) {
    for (int number : {69, 70})
        fx->Execute(
            "insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID, IDATE, "
            "IMEMO, CHARGES, BALANCE) values (" +
            std::to_string(number) +
            ", 1, 'TBRA', 3, 1, FALSE, CURRENT_DATE, 'Winter Barrel Finals', 99, 99)");
    for (const char* line : {"501, 70, 12", "502, 70, 8", "503, 69, 30", "504, -1, 3"})
        fx->Execute(
            "insert into wJournal (Rec, Invoice, Credit, CustID, ProducerID, Association, Event) "
            "values (" +
            std::string(line) + ", 1, 1, 'TBRA', 3)");
    UseBankDetails();
    AppObj->Invoice = 70;
    TInvoiceFrm& screen = *platform::ui::CreateForm(InvoiceFrm);
    screen.Show();
    EXPECT_EQ(screen.BalanceFld->text(), "$20.00");
    screen.PayBtn->click();
    ASSERT_NE(PaymentFrm, nullptr);
    EXPECT_EQ(PaymentFrm->Amount->text(), "20.00");
    PaymentFrm->PayBtn->click();
    EXPECT_TRUE(fx->dialogs->Texts().empty()) << fx->dialogs->LastText();
    EXPECT_FALSE(PaymentFrm->Visible());
    EXPECT_EQ(StoredText("select Paid from wInvoices where Invoice = 70"), "True");
    EXPECT_EQ(StoredText("select Payment from wInvoices where Invoice = 70"), "20");
    EXPECT_EQ(StoredText("select Amount from wChecks where Invoice = 70"), "20");
    EXPECT_EQ(StoredText("select Paid from wInvoices where Invoice = 69"), "False");
    EXPECT_EQ(RecsOf("Invoice = 69"), std::set<int>{503});
    EXPECT_EQ(RecsOf("Invoice = -1 and Event = 3"), std::set<int>{504});
}

// The payment's Back returns to the open lines when they opened it; Add to Invoice stays when the
// event cannot be loaded.
TEST_F(BillingScreens, TheOpenLinesGetBackFromThePaymentAndAddStaysWithoutItsEvent) {
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    screen.PayBtn->click();
    ASSERT_NE(PaymentFrm, nullptr);
    EXPECT_EQ(PaymentFrm->EName_Lbl->text(), "Spring Barrel Classic");
    PaymentFrm->PmtBackBtn->click();
    EXPECT_TRUE(screen.Visible());
    EXPECT_EQ(DoruMod->wJournal.RecordCount(), 5);

    fx->Execute("delete from wEvents where ProducerID = 1 and Association = 'TBRA' and Event = 1");
    AppObj->Invoice = 0;
    screen.AddBtn->click();
    EXPECT_TRUE(screen.Visible());
    EXPECT_EQ(AppObj->Invoice, -1);
    EXPECT_EQ(AppObj->Event, 1);
    EXPECT_EQ(AppObj->Association, "TBRA");
    EXPECT_EQ(AppObj->ProducerID, 1);
}

// Where a line carries a unit price, a new quantity changes its charge, the totals and the balance.
TEST_F(BillingScreens, AQuantityChangesTheChargeOfALineWithAUnitPrice) {
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    TDbGrid& grid = *screen.wJournalGrid;
    const int qty = grid.ColumnOf("QTY");
    ASSERT_EQ(screen.BalanceFld->text(), "$101.50");
    ASSERT_TRUE(grid.SetCellText(RowOf(6), qty, "3"));  // price 35
    RunEvents();
    EXPECT_EQ(StoredText("select Credit from wJournal where Rec = 6"), "105");
    EXPECT_EQ(screen.BalanceFld->text(), "$171.50");
    EXPECT_EQ(AppObj->IBalance, platform::db::Currency::Parse("171.5"));

    ASSERT_TRUE(grid.SetCellText(RowOf(8), qty, "2"));  // a stall without a price keeps its charge
    RunEvents();
    EXPECT_EQ(StoredText("select Qty from wJournal where Rec = 8"), "2");
    EXPECT_EQ(StoredText("select Credit from wJournal where Rec = 8"), "20");
    EXPECT_EQ(screen.BalanceFld->text(), "$171.50");

    // A quantity of 0 is refused: the fee keeps its quantity and charge.
    EXPECT_FALSE(grid.SetCellText(RowOf(6), qty, "0"));
    RunEvents();
    EXPECT_EQ(StoredText("select Qty from wJournal where Rec = 6"), "3");
    EXPECT_EQ(StoredText("select Credit from wJournal where Rec = 6"), "105");
    EXPECT_EQ(screen.BalanceFld->text(), "$171.50");

    // The payment asks for and pays the new balance.
    UseBankDetails("123456789");
    screen.PayBtn->click();
    ASSERT_NE(PaymentFrm, nullptr);
    EXPECT_EQ(PaymentFrm->Amount->text(), "171.50");
}

// However an edit of the quantity ends, the charge is price x quantity; a refused value (not a
// whole number from 1 to 9999, or none) says so and the line keeps its old quantity and charge.
TEST_F(BillingScreens, TheChargeFollowsTheQuantityHoweverItsEditEnds) {
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    TDbGrid& grid = *screen.wJournalGrid;
    const int qty = grid.ColumnOf("QTY");
    auto openEditor = [&](int rec) -> QLineEdit* {
        const QModelIndex cell = grid.model()->index(RowOf(rec), qty);
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden()) return e;
        return nullptr;
    };
    struct Case {
        const char* way;
        const char* typed;
        std::function<void(QLineEdit*)> end;
        const char* storedQty;
        const char* storedCredit;
        bool refused;
    };
    const Case cases[] = {
        {"Enter", "2", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, "2", "70", false},
        {"Tab", "3", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Tab); }, "3", "105", false},
        {"leaving the screen", "4", [&](QLineEdit*) { screen.Hide(); }, "4", "140", false},
        {"Enter on 0", "0", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, "4", "140",
         true},
        {"leaving the screen with nothing typed", "", [&](QLineEdit*) { screen.Hide(); }, "4",
         "140", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        if (!screen.Visible()) screen.Show();
        fx->dialogs->Clear();
        QLineEdit* editor = openEditor(6);  // price 35
        ASSERT_NE(editor, nullptr);
        editor->setText(c.typed);
        c.end(editor);
        RunEvents();
        EXPECT_EQ(StoredText("select Qty from wJournal where Rec = 6"), c.storedQty);
        EXPECT_EQ(StoredText("select Credit from wJournal where Rec = 6"), c.storedCredit);
        EXPECT_EQ(fx->dialogs->Shown().size(), c.refused ? 1u : 0u) << fx->dialogs->LastText();
    }
}

// The X deletes the line whose X was pressed, also while that line's quantity is being edited
// (posting the new quantity reloads the lines); a fixed fee or a payment line offers no X and the
// database side deletes neither.
TEST_F(BillingScreens, TheXDeletesItsOwnLineAndOnlyALineThatMayBeDeleted) {
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    TDbGrid& grid = *screen.wJournalGrid;
    const int del = grid.ColumnOf("Delete");
    const int row = RowOf(7);  // before the edit: a locate would post it
    ASSERT_TRUE(grid.SetCellText(row, grid.ColumnOf("QTY"), "2"));  // still pending
    ASSERT_TRUE(grid.ClickButton(row, del));
    ASSERT_NE(DeleteJournalRecFrm, nullptr);
    ASSERT_TRUE(DeleteJournalRecFrm->Visible());
    DeleteJournalRecFrm->YesBtn->click();
    EXPECT_EQ(RecsOf("CustID = 1 and Invoice = -1"), (std::set<int>{6, 8, 9, 10}));
    EXPECT_EQ(StoredText("select Credit from wJournal where Rec = 6"), "35");
    ASSERT_TRUE(screen.Visible());

    // A payment line among the open lines: no X, and the service deletes nothing.
    fx->Execute(
        "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice, Debit, "
        "PmtType) values (504, 1, 1, 'TBRA', 1, -1, 5, 'CH')");
    screen.Hide();
    screen.Show();
    for (int rec : {8, 10, 504}) EXPECT_FALSE(grid.ButtonShown(RowOf(rec), del)) << rec;
    EXPECT_FALSE(grid.ClickButton(RowOf(504), del));
    for (int rec : {8, 10, 504}) {
        fx->dialogs->Clear();
        RowOf(rec);
        EXPECT_ANY_THROW(AppObj->DeleteJournalLine(AppObj->CurrentJournalLine())) << rec;
        EXPECT_EQ(RecsOf("Rec = " + std::to_string(rec)).size(), 1u) << rec;
    }
}

TEST_F(BillingScreens, APaymentPaysTheAmountShownAndEndsOnTheLedger) {
    UseBankDetails("");
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    screen.PayBtn->click();
    ASSERT_NE(PaymentFrm, nullptr);
    TPaymentFrm& pay = *PaymentFrm;
    EXPECT_TRUE(pay.Visible());
    EXPECT_FALSE(screen.Visible());
    EXPECT_EQ(pay.Amount->text(), "101.50");
    EXPECT_EQ(pay.Account_Number->text(), "****3456");
    EXPECT_EQ(pay.Label2->text(), "Tavrolan");

    // The route is missing: nothing is written.
    pay.PayBtn->click();
    EXPECT_EQ(fx->dialogs->LastText(), "Unable to process, payment information incomplete!");
    EXPECT_TRUE(pay.Visible());

    // A charge added meanwhile: the new amount is shown, not paid.
    fx->Execute(
        "insert into wJournal (Rec, CustID, ProducerID, Association, Event, Invoice, Credit) "
        "values (503, 1, 1, 'TBRA', 1, -1, 5)");
    pay.Bank_Route->setText("123456789");
    pay.PayBtn->click();
    EXPECT_EQ(fx->dialogs->LastText(),
              "The amount due is now $106.50. Press Make Payment to pay it.");
    EXPECT_EQ(pay.Amount->text(), "106.50");
    EXPECT_TRUE(pay.Visible());
    EXPECT_EQ(RecsOf("CustID = 1 and Invoice = -1").size(), 6u);

    pay.PayBtn->click();
    ASSERT_NE(LedgerFrm, nullptr);
    EXPECT_TRUE(LedgerFrm->Visible());
    EXPECT_TRUE(LedgerFrm->ShowAllCk->isChecked());
    EXPECT_FALSE(pay.Visible());
    EXPECT_FALSE(screen.Visible());
    const int invoice = AppObj->Invoice;
    EXPECT_EQ(DoruMod->wInvoices.FieldByName("INVOICE").AsInteger(),
              invoice);  // first in the ledger
    EXPECT_TRUE(DoruMod->wInvoices.FieldByName("PAID").AsBoolean());
    EXPECT_EQ(
        StoredText("select Account_Number from wChecks where INVOICE = " + std::to_string(invoice)),
        "0000123456");
    EXPECT_EQ(StoredText("select Amount from wChecks where INVOICE = " + std::to_string(invoice)),
              "106.5");
    EXPECT_TRUE(RecsOf("CustID = 1 and Invoice = -1").empty());
    EXPECT_EQ(StoredText("select Bank_Route from wNames where CustID = 1"),
              "000000000");  // not saved as default
}

// The masked number typed over is the number typed; an emptied one is missing bank data; while not
// connected "Make Payment" does nothing.
TEST_F(BillingScreens, TheChequesAccountNumberIsTheStoredOneOnlyWhileItsMaskIsUntouched) {
    UseBankDetails("123456789");
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    screen.PayBtn->click();
    ASSERT_NE(PaymentFrm, nullptr);
    TPaymentFrm& pay = *PaymentFrm;
    QLineEdit& number = *pay.Account_Number;
    ASSERT_EQ(number.text(), "****3456");

    number.setFocus();
    number.end(false);
    QTest::keyClicks(&number, "7");
    EXPECT_EQ(number.text(), "7");
    QTest::keyClicks(&number, "77");
    EXPECT_EQ(number.text(), "777");

    // Shown again: the mask is back and a keystroke inside it starts the number anew.
    pay.PmtBackBtn->click();
    screen.PayBtn->click();
    ASSERT_EQ(number.text(), "****3456");
    number.setCursorPosition(3);
    QTest::keyClicks(&number, "5");
    EXPECT_EQ(number.text(), "5");

    pay.PmtBackBtn->click();
    screen.PayBtn->click();
    number.selectAll();
    QTest::keyClick(&number, Qt::Key_Delete);
    EXPECT_EQ(number.text(), "");
    pay.PayBtn->click();
    EXPECT_EQ(fx->dialogs->LastText(), "Unable to process, payment information incomplete!");
    EXPECT_TRUE(pay.Visible());
    EXPECT_EQ(RecsOf("CustID = 1 and Invoice = -1").size(), 5u);

    fx->dialogs->Clear();
    number.setText("987654");
    DoruMod->CVConnected = false;
    pay.PayBtn->click();
    DoruMod->CVConnected = true;
    EXPECT_TRUE(fx->dialogs->Shown().empty());
    EXPECT_TRUE(pay.Visible());
    EXPECT_EQ(RecsOf("CustID = 1 and Invoice = -1").size(), 5u);

    pay.PayBtn->click();
    ASSERT_FALSE(pay.Visible());
    EXPECT_EQ(StoredText("select Account_Number from wChecks where INVOICE = " +
                         std::to_string(AppObj->Invoice)),
              "987654");
}

// What the cheque shows is exactly what is paid, to the fourth decimal.
TEST_F(BillingScreens, TheAmountPaidIsTheAmountShownToTheLastDecimal) {
    fx->Execute("update wJournal set Credit = 1.5050 where Rec = 10");
    UseBankDetails("123456789");
    TUnpaidInvoiceFrm& screen = OpenLines(1, "TBRA", 1);
    screen.PayBtn->click();
    ASSERT_NE(PaymentFrm, nullptr);
    EXPECT_EQ(PaymentFrm->Amount->text(), "101.505");
    PaymentFrm->PayBtn->click();
    ASSERT_FALSE(PaymentFrm->Visible()) << fx->dialogs->LastText();
    EXPECT_EQ(
        StoredText("select Amount from wChecks where INVOICE = " + std::to_string(AppObj->Invoice)),
        "101.505");
}

}  // namespace
