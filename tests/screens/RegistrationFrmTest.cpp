// Registration: the class tree built from the procedure's rows, the state the screen shows for an
// event, the waiver, and the open lines a submit writes (on the real server), in one transaction.

#include "client/core/InvoiceMath.h"
#include "client/core/ScreenNames.h"
#include "client/core/ScreenTable.h"
#include "client/screens/Navigator.h"
#include "client/screens/account/AnimalsFrmU.h"
#include "client/screens/account/ChildrenFrmU.h"
#include "client/screens/billing/UnpaidInvoiceFrmU.h"
#include "client/screens/event/RegistrationFrmU.h"
#include "client/screens/event/RegistrationRules.h"
#include "client/screens/event/WaiverFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/os/Clock.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/DelayingProxy.h"
#include "tests/support/PinnedDay.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/DoublePress.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::db::Currency;
using namespace std::chrono;

// --- pure rules ---------------------------------------------------------------------------------

ClassRoundRow Row(int recc, const char* eClass, bool useFee, const char* fee, const char* comments,
                  const char* round, const char* rName = "", bool noPay = false,
                  const char* dFee = "0", bool pick = false, bool carry = false) {
    // Braced initialisation fills the fields by position, so the arguments must keep the struct's
    // order: the class's own fee stands before the comments, the round's fee (dFee) after noPay.
    // Both fees are parsed from text, so 7.5 is held exactly as written. An empty round text makes
    // a row for a class that has no rounds.
    return ClassRoundRow{recc,  eClass, useFee, Currency::Parse(fee),  comments,
                         round, rName,  noPay,  Currency::Parse(dFee), pick,
                         carry};
}

// Consecutive rows of the same class become one node with one child per row, so the seven rows
// below must give four nodes with 2, 3, 0 and 1 rounds. The rows also mix flags that compete: a
// class fee hides the round's fee and its pick mark, and noPay hides the fee, the pick mark and
// the carry.
TEST(RegistrationRules, TreeTextsFollowFeesCommentsPicksAndCarry) {
    const std::vector<ClassRoundRow> rows = {
        Row(1, "Open 4D", true, "35", "Two go-rounds", "1", "First go", false, "5", true, true),
        Row(1, "Open 4D", true, "35", "Two go-rounds", "2", "Second go"),
        Row(2, "Exhibition", false, "0", "", "1", "Morning", false, "10", false, true),
        Row(2, "Exhibition", false, "0", "", "2", "Evening", false, "10", true),
        Row(2, "Exhibition", false, "0", "", "3", "Free ride", true, "10", true, true),
        Row(3, "Open (4D)", false, "0", "entry $5", ""),
        Row(4, "Pee Wee", false, "0", "", "1", "Lead line", false, "7.5"),
    };
    // A round's own UseFee drops its fee but keeps the pick mark.
    std::vector<ClassRoundRow> ownFee = {
        Row(5, "Jackpot", false, "0", "", "1", "Short go", false, "9", true)};
    // From here the row is handed straight to the text functions and not to BuildClassTree, so the
    // class-fee flag can be passed separately from the row's own UseFee.
    ownFee[0].UseFee =
        true;  // the class row says so too, but the class-fee flag comes from the first row
    // The copy is taken after UseFee was set, and the next two lines then give it round 2 and
    // clear the flag. The pair therefore differs in these two fields alone, and the $9.00 in one
    // expected text but not in the other must come from UseFee.
    ownFee.push_back(ownFee[0]);
    ownFee[1].Round = "2";
    ownFee[1].UseFee = false;

    // The vectors rounds and carry run in parallel, one entry per round. The loop checks the
    // length of rounds before indexing, but not that of carry, so a new case must give both the
    // same length.
    struct Expected {
        const char* text;
        const char* name;
        bool classFee;
        std::vector<std::string> rounds;
        std::vector<bool> carry;
    };
    // The parts of a text are joined by four spaces, amounts carry two decimals and comments stand
    // in round brackets. The first round of Open 4D has a fee of 5 and a pick in its row but shows
    // just "First go", since the class fee covers it.
    const std::vector<Expected> expected = {
        {"Open 4D    $35.00    (Two go-rounds)",
         "Open 4D",
         true,
         {"First go", "Second go"},
         {true, false}},
        {"Exhibition",
         "Exhibition",
         false,
         {"Morning    $10.00", "Evening    $10.00    (pick)", "Free ride"},
         {true, false, false}},
        {"Open (4D)    (entry $5)", "Open (4D)", false, {}, {}},
        {"Pee Wee", "Pee Wee", false, {"Lead line    $7.50"}, {false}},
    };
    // The whole tree comes from the flat row list in one call, with no database or form involved.
    const std::vector<ClassNode> tree = BuildClassTree(rows);
    // A fatal check, because the loop indexes expected with the tree's own index and would run
    // past its end if the tree had more nodes.
    ASSERT_EQ(tree.size(), expected.size());
    for (size_t i = 0; i < tree.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(tree[i].Text, expected[i].text);
        EXPECT_EQ(tree[i].EClass, expected[i].name);
        EXPECT_EQ(tree[i].ClassFee, expected[i].classFee);
        ASSERT_EQ(tree[i].Rounds.size(), expected[i].rounds.size());
        for (size_t r = 0; r < tree[i].Rounds.size(); ++r) {
            EXPECT_EQ(tree[i].Rounds[r].Text, expected[i].rounds[r]);
            // The rows give the round as text, the tree as a number. The cases number their rounds
            // from 1 without gaps, which is why the index plus one serves as the expected value.
            EXPECT_EQ(tree[i].Rounds[r].Round, static_cast<int>(r) + 1);
            // Free ride has carry set in its row but is expected without it, because a round
            // marked noPay offers none. First go keeps its carry although its class has one fee
            // for all rounds.
            EXPECT_EQ(tree[i].Rounds[r].HasCarry, expected[i].carry[r]);
        }
    }
    // The second argument is the class-fee flag. With it false the pick mark stays and the row's
    // own UseFee decides about the fee: set, the text is "Short go    (pick)"; cleared, the $9.00
    // comes back.
    EXPECT_EQ(RoundItemText(ownFee[0], false), "Short go    (pick)");
    EXPECT_EQ(RoundItemText(ownFee[1], false), "Short go    $9.00    (pick)");
    // The flag and not the amount decides whether a class shows a price. Here UseFee is set with a
    // fee of 0 and gives $0.00, while Exhibition above, also with 0 but without the flag, shows no
    // price at all.
    EXPECT_EQ(ClassItemText(ownFee[0]), "Jackpot    $0.00");
}

// The closing day itself still counts as open, so registration ends after that day and not at its
// start. An event without a closing day is closed, not open without limit.
TEST(RegistrationRules, StateFromTheClosingDayAndTakeRegs) {
    const platform::db::Date today{year(2030), month(6), day(15)};
    const platform::db::Date yesterday{year(2030), month(6), day(14)};
    // An empty closing stands for an event whose closing day is not set in the database.
    struct Case {
        std::optional<platform::db::Date> closing;
        bool takeRegs;
        RegistrationState state;
    };
    // The case with takeRegs false has a closing day that would still be open, so its
    // NoRegistrations result can come from that flag alone.
    for (const Case& c : std::vector<Case>{{today, true, RegistrationState::Open},
                                           {today, false, RegistrationState::NoRegistrations},
                                           {yesterday, true, RegistrationState::Closed},
                                           {std::nullopt, true, RegistrationState::Closed}}) {
        EXPECT_EQ(RegistrationStateFor(today, c.closing, c.takeRegs), c.state);
    }
}

// Each line is a pair of credit and debit. Credits add up to Charges, debits to Payment, and
// Balance is the difference: 35 + 0.1 + 0.2 = 35.3, less 20.05, leaves 15.25. The amounts 0.1 and
// 0.2 are there because binary floating point does not add them to exactly 0.3.
TEST(InvoiceMath, TotalsAddCreditsAndDebitsExactly) {
    const JournalTotals totals = TotalOfLines({{Currency::Parse("35"), {}},
                                               {Currency::Parse("0.1"), {}},
                                               {Currency::Parse("0.2"), {}},
                                               {{}, Currency::Parse("20.05")}});
    EXPECT_EQ(totals.Charges, Currency::Parse("35.3"));
    EXPECT_EQ(totals.Payment, Currency::Parse("20.05"));
    EXPECT_EQ(totals.Balance, Currency::Parse("15.25"));
    // An invoice without lines has a balance of zero and is not an error.
    EXPECT_EQ(TotalOfLines({}).Balance, Currency{});
}

// --- the screen on the server -------------------------------------------------------------------

constexpr int kProducer = 7;  // no demo row uses it
// Producer, association and event number together are the key of the event and of the classes,
// rounds and items the set-up writes for it.
constexpr const char* kAssociation = "TEST";
using testsupport::kToday;
using testsupport::LocalNoon;
using testsupport::Sql;
using testsupport::SqlDate;

// The tests fill this by position, so the order of the fields matters: {3, false, true, true} is
// an event that closes in three days, takes registrations and has a waiver. A new field belongs at
// the end, or the existing lists change their meaning.
struct EventSetup {
    int closingDay = 0;  // days from today
    // Takes precedence over closingDay: when it is set, NULL is written and the number of days is
    // ignored.
    bool nullClosingDay = false;
    bool takeRegs = true;
    bool waiver = false;
    bool horses = true;
};

// One open-lines row as the tests compare it.
struct Line {
    // The position within the invoice also tells the kind of line: class and round lines count up
    // from 1, the bank fee stands at 100 and the event's items start at 200.
    int eOrder;
    std::string eClass;
    int round;
    std::string memo;
    // Kept as text with two decimals, so an expected value reads "35.00" and not "35".
    std::string credit;
    std::string account;
    bool race;
    bool carry;
    std::string rName;
    std::string horse;
    // Follows the contestant of the whole entry, so the fee and item lines of an entry for Kid
    // Rider carry it too, while those of an entry for Rae Rider do not.
    bool child;
    bool dcFee;
    bool fixed;
    bool showDelBtn;
    // Compares every field, so a comparison of two line vectors also covers order and count. A
    // field added to the struct joins the comparison by itself, but has to be added by hand to the
    // output operator and to OpenLines.
    bool operator==(const Line&) const = default;
};

// GoogleTest finds this operator through the namespace of Line and uses it to print both sides of
// a failed comparison. Without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << l.eOrder << "|" << l.eClass << "|" << l.round << "|" << l.memo << "|" << l.credit
               << "|" << l.account << "|race=" << l.race << "|carry=" << l.carry << "|" << l.rName
               << "|" << l.horse << "|child=" << l.child << "|dc=" << l.dcFee
               << "|fixed=" << l.fixed << "|del=" << l.showDelBtn;
}

// The tests share one database and the global forms, so nothing is removed between them. What
// keeps them apart is a new event number and a new customer for each test, together with the reset
// of the clock, the dialogs and the AppObj fields in SetUp. A test that writes rows for another
// key has to make sure itself that later tests do not see them.
class RegistrationScreen : public ::testing::Test {
protected:
    // Runs once for the suite, not once per test. Rows written by an earlier test are therefore
    // still there when the next one starts.
    static void SetUpTestSuite() {
        fx = std::make_unique<coretest::DataModuleFixture>("registration");
    }
    // The fixture is released here and not with the program's static objects, whose order of
    // destruction across source files is not defined.
    static void TearDownTestSuite() { fx.reset(); }

    void SetUp() override {
        // The expected labels use the short US date, such as 6/15/30. With the machine's own
        // locale they would differ from one computer to the next.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Pins the client's clock to noon of the test day, the day from which closingDay is
        // counted. The database server keeps its own day, a difference that two tests below depend
        // on.
        platform::os::SetNowForTesting([] { return LocalNoon(kToday); });
        // The dialog recorder belongs to the shared fixture, and several tests compare the
        // complete list of texts, so messages of the test before must be gone.
        fx->dialogs->Clear();
        DoruMod->CVConnected = true;
        // The counter is static and also serves the slow-link suite, so no number comes up twice
        // in a run. Tests that need a second event take the next number the same way.
        event_ = ++lastEvent_;
        // Derived from the event the test starts with: event 4 gives customer 504. When a test
        // moves on to another event it keeps its customer, and because the counter has moved on as
        // well, the next test still gets a number of its own.
        custID_ = 500 + event_;
        const std::string email = "r" + std::to_string(custID_) + "@tavrolan.test";
        fx->AddAccount(custID_, email, "Rae Rider");
        // The second possible contestant beside the account holder. Entries for this name are the
        // ones expected with the child flag set.
        fx->Execute("insert into wChildren (CUSTID, RNAME) values (" + std::to_string(custID_) +
                    ", 'Kid Rider')");
        fx->Execute("insert into wHorses (CUSTID, HORSE, HORDER) values (" +
                    std::to_string(custID_) + ", 'Zed', 1)");
        fx->Execute("insert into wHorses (CUSTID, HORSE, HORDER) values (" +
                    std::to_string(custID_) + ", 'Ace', 2)");
        // The account has to exist before this line, as the sign-in uses the email just inserted.
        coretest::SignInAs(email, coretest::kDemoPassword);
        AppObj->Email = email;
        AppObj->RName = "Rae Rider";
        // Each account name repeats the name of its field, so the account in an expected line
        // tells which field was used: Sales for race lines, FSales for other entries and repeated
        // items, CSales for items charged once, BankFees for the fee.
        AppObj->Sales = "Sales";
        AppObj->FSales = "FSales";
        AppObj->CSales = "CSales";
        AppObj->BankFees = "BankFees";
        // The amount expected on the bank fee line, where it reads 1.50.
        AppObj->Bill_Min = Currency::Parse("1.5");
        AppObj->isProduct = false;
        // Emptied so that the "RegFrm" expected after a submit cannot be left over from an earlier
        // test.
        AppObj->Path.clear();
    }

    void TearDown() override {
        // An empty function ends the pinning, so the test day does not leak into tests outside
        // this suite.
        platform::os::SetNowForTesting({});
        // The forms are global and outlive the test, so they are hidden and not destroyed. The
        // casts are needed because a braced list in a range-for must have a single element type.
        for (platform::ui::Form* form : {static_cast<platform::ui::Form*>(RegistrationFrm),
                                         static_cast<platform::ui::Form*>(WaiverFrm),
                                         static_cast<platform::ui::Form*>(UnpaidInvoiceFrm),
                                         static_cast<platform::ui::Form*>(ChildrenFrm),
                                         static_cast<platform::ui::Form*>(AnimalsFrm)}) {
            // A form that no test has opened so far is still null.
            if (form != nullptr) form->Hide();
        }
        QLocale::setDefault(QLocale::system());
    }

    // The test's event with the classes of the default set-up unless `classes` is false.
    void MakeEvent(const EventSetup& e, bool classes = true) {
        // The three values stand in the order ProducerID, Association, Event, which is the order
        // of the first columns in the insert below.
        const std::string key =
            std::to_string(kProducer) + ", '" + kAssociation + "', " + std::to_string(event_);
        // The disclaimer text is written even when the waiver is off, so a hidden waiver panel
        // shows that the flag decides and not an empty text.
        fx->Execute(
            "insert into wEvents (ProducerID, Association, Event, EName, CDate, TakeRegs, "
            "POSTDISCLAIMER, DISCLAIMER, HorsesOn) values (" +
            key + ", 'Test Show " + std::to_string(event_) + "', " +
            (e.nullClosingDay ? std::string("NULL") : SqlDate(e.closingDay)) + ", " +
            Sql(e.takeRegs) + ", " + Sql(e.waiver) + ", 'Ride at your own risk.', " +
            Sql(e.horses) + ")");
        // Leaves out the items as well as the classes. An event made this way gets just the class
        // lines and the bank fee, which is why such tests expect three lines and not six.
        if (!classes) return;
        // Open 4D: race, one class fee, three rounds. Exhibition: no race, paid per round, carry.
        AddClass("Open 4D", 1, true, true, false, "35", "");
        // The rounds have a fee of 0 because the class fee of 35 covers them all.
        for (int r = 1; r <= 3; ++r) AddRound("Open 4D", r, "Go " + std::to_string(r), "0", false);
        // The order number 2 puts this class after Open 4D, and that decides more than the
        // display: its rounds are booked as race lines when Open 4D is ticked before it in the
        // same entry.
        AddClass("Exhibition", 2, false, false, true, "0", "Paid per round");
        AddRound("Exhibition", 1, "Morning", "10", true);
        AddRound("Exhibition", 2, "Evening", "12", false);
        AddRound("Exhibition", 3, "Night", "14", false);
        // Items with the first argument true are charged again with every race entry. Stall is
        // inserted before Shavings on purpose of contrast: the lines are expected by description,
        // Shavings at 200 and Stall at 201.
        AddItem(true, "Stall", "20");
        AddItem(true, "Shavings", "8");
        // Charged once per customer and event, so a second race entry must not bring it again.
        AddItem(false, "Office fee", "5");
    }

    // Returns SQL text for the values ProducerID, Association, Event, to be placed in an insert
    // whose columns stand in that order.
    std::string Key() const {
        return std::to_string(kProducer) + ", '" + kAssociation + "', " + std::to_string(event_);
    }
    void AddClass(const std::string& name, int order, bool race, bool useFee, bool carry,
                  const char* fee, const std::string& comments) {
        // Names and comments go into the statement as they are, without escaping, so a text with
        // an apostrophe would break it. The fee is SQL text too and must be a plain number.
        fx->Execute(
            "insert into wClasses (ProducerID, Association, Event, EClass, EOrder, Race, UseFee, "
            "Carry, Fee, "
            "Comments) values (" +
            Key() + ", '" + name + "', " + std::to_string(order) + ", " + Sql(race) + ", " +
            Sql(useFee) + ", " + Sql(carry) + ", " + fee + ", '" + comments + "')");
    }
    // The class must be named exactly as in AddClass, because the key and the class name are what
    // tie a round to its class.
    void AddRound(const std::string& eClass, int round, const std::string& name, const char* fee,
                  bool carry) {
        fx->Execute(
            "insert into wClassesDet (ProducerID, Association, Event, EClass, Round, RName, Fee, "
            "Carry) "
            "values (" +
            Key() + ", '" + eClass + "', " + std::to_string(round) + ", '" + name + "', " + fee +
            ", " + Sql(carry) + ")");
    }
    // The value of rep separates items repeated with every race entry (true) from those charged
    // once (false).
    void AddItem(bool rep, const std::string& description, const char* fee) {
        fx->Execute(
            "insert into wItems (ProducerID, Association, Event, Rep, Description, Fee) values (" +
            Key() + ", " + Sql(rep) + ", '" + description + "', " + fee + ")");
    }

    // Call it after MakeEvent: it loads the event's row into AppObj first and then shows the form,
    // which works from that event. If the row cannot be loaded, the fatal check leaves just this
    // helper, so the test goes on without the screen being shown.
    void ShowScreen() {
        AppObj->ProducerID = kProducer;
        AppObj->Association = kAssociation;
        AppObj->Event = event_;
        ASSERT_TRUE(AppObj->GetEvent());
        platform::ui::CreateForm(RegistrationFrm)->Show();
    }

    // Finds a class by its name although the item's text goes on with fee and comments. The name
    // must be the whole text or be followed by the four-space separator, so "Open 4D" finds "Open
    // 4D    $35.00" but "Open" does not. Returns null when no class matches.
    static QTreeWidgetItem* ClassItem(const std::string& name) {
        QTreeWidget* tree = RegistrationFrm->ClassesView;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            // Searching backwards from position 0 can match just at the start, so this is a test
            // for a prefix.
            if (tree->topLevelItem(i)->text(0).toStdString().rfind(name, 0) == 0 &&
                (tree->topLevelItem(i)->text(0).size() == static_cast<int>(name.size()) ||
                 tree->topLevelItem(i)->text(0).toStdString().substr(name.size(), 4) == "    "))
                return tree->topLevelItem(i);
        }
        return nullptr;
    }
    // Setting the state makes the tree emit its itemChanged signal, so the screen's rules run as
    // they do after a click. Unlike a click, it also reaches a disabled item.
    static void Tick(QTreeWidgetItem* item, bool on = true) {
        // A fatal check in a helper returns from the helper alone: a missing item is reported and
        // not dereferenced, and the test carries on.
        ASSERT_NE(item, nullptr);
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // The enter handler has to run first, as it does when a user moves into the box, because it
    // prepares the list from which the text is then chosen.
    static void Choose(QComboBox* combo, void (TRegistrationFrm::*enter)(), const char* text) {
        (RegistrationFrm->*enter)();
        // A text that is not in the list gives index -1, which clears the choice. A misspelt name
        // in a test therefore shows up later as a "Select a Contestant" or "Select Animal"
        // message.
        combo->setCurrentIndex(combo->findText(text));
    }
    static void ChooseName(const char* name) {
        Choose(RegistrationFrm->NamesCombo, &TRegistrationFrm::NamesComboEnter, name);
    }
    static void ChooseAnimal(const char* name) {
        Choose(RegistrationFrm->AnimalsCombo, &TRegistrationFrm::AnimalsComboEnter, name);
    }

    // Reads through a connection of its own, so it sees committed rows and nothing that the
    // client's transaction still holds. That makes an empty result proof of a rollback and not
    // merely of a hidden row.
    std::vector<Line> OpenLines() const {
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        platform::db::Dataset q(other);
        // Invoice -1 marks the lines not yet put on an invoice. Rec settles the order of lines
        // with the same EOrder, as when two entries both have an item at 200.
        q.SetSQL(
            "select * from wJournal where CustID = :CustID and Invoice = -1 order by EOrder, Rec");
        q.ParamByName("CustID").SetInteger(custID_);
        q.Open();
        std::vector<Line> lines;
        for (q.First(); !q.Eof(); q.Next()) {
            // A NULL reads as an empty text here and as 0 for a number, so the fee line appears
            // with class "" and round 0. Where the difference between NULL and empty matters, the
            // test of all columns below looks at IsNull itself.
            auto s = [&](const char* c) { return q.FieldByName(c).AsString(); };
            auto b = [&](const char* c) { return q.FieldByName(c).AsBoolean(); };
            // Filled by position, in the order of the fields of Line. Race, Carry, Child and the
            // other flags share a type, so the compiler would not notice two of them swapped.
            lines.push_back({q.FieldByName("EOrder").AsInteger(), s("EClass"),
                             q.FieldByName("Round").AsInteger(), s("Memo"),
                             q.FieldByName("Credit").AsCurrency().ToString(2), s("Account"),
                             b("Race"), b("Carry"), s("RName"), s("Horse"), b("Child"), b("DCFee"),
                             b("Fixed"), b("ShowDelBtn")});
        }
        return lines;
    }
    int Comments() const {
        // Counts by customer and not by event, which is enough because each test has its own
        // customer.
        return fx->CountRows("select * from WCOMMENTS where CUSTID = " + std::to_string(custID_));
    }

    static std::unique_ptr<coretest::DataModuleFixture> fx;
    // Static because GoogleTest builds a new fixture object for every test, and a plain member
    // would start again at 0 each time.
    static int lastEvent_;
    int event_ = 0;
    int custID_ = 0;
};
std::unique_ptr<coretest::DataModuleFixture> RegistrationScreen::fx;
int RegistrationScreen::lastEvent_ = 0;

// The fee line of an entry made for the account holder. It belongs to the customer's event and not
// to a class, hence no class, round, name or animal; it is fixed and has no delete button.
const Line kBankFee{
    100,  "",   0,    "Bank Processing Fee", "1.50", "BankFees", false, false, "", "", false,
    true, true, false};

// Each state is checked on an event of its own. When the registration is not open the entry part,
// the bottom part and Panel1 all disappear, but the classes can still be read.
TEST_F(RegistrationScreen, StatesFollowTheClosingDayTakeRegsAndAnimals) {
    struct Case {
        const char* what;
        EventSetup setup;
        const char* label;
        bool entryShown;
        // The height of the entry rows: 96 with the animal row, 32 less without it. 0 stands for
        // the states in which the rows are hidden and the height is not checked.
        int rowsHeight;
    };
    for (const Case& c : std::vector<Case>{
             {"closes today", {0}, "Registration Ends: 6/15/30 (12am)", true, 96},
             {"closed yesterday", {-1}, "Registration Closed", false, 0},
             {"no closing day", {0, true}, "Registration Closed", false, 0},
             {"no registrations", {3, false, false}, "No Registrations", false, 0},
             {"no animals",
              {3, false, true, false, false},
              "Registration Ends: 6/18/30 (12am)",
              true,
              64},
         }) {
        SCOPED_TRACE(c.what);
        // A new number for every case, because the event row needs a key of its own and the screen
        // keeps its state when it is shown again for the same event.
        event_ = ++lastEvent_;
        MakeEvent(c.setup);
        ShowScreen();
        EXPECT_EQ(RegistrationFrm->CDate->text().toStdString(), c.label);
        EXPECT_EQ(RegistrationFrm->RegistrationLayout->isVisible(), c.entryShown);
        EXPECT_EQ(RegistrationFrm->BottomLayout->isVisible(), c.entryShown);
        EXPECT_EQ(RegistrationFrm->Panel1->isVisible(), c.entryShown);
        EXPECT_EQ(RegistrationFrm->ClassesView->topLevelItemCount(), 2)
            << "the tree is listed in every state";
        if (c.entryShown) {
            EXPECT_EQ(RegistrationFrm->RegistrationLayout->height(), c.rowsHeight);
            EXPECT_EQ(RegistrationFrm->AnimalsCombo->isVisible(), c.rowsHeight == 96);
        }
        // Hidden so that the next case goes through a complete new showing, in which the state is
        // worked out again.
        RegistrationFrm->Hide();
    }
}

TEST_F(RegistrationScreen, WaiverGatesSubmitAndItsScreenShowsTheText) {
    // Closes in three days, has a closing day, takes registrations and asks for the waiver.
    MakeEvent({3, false, true, true});
    ShowScreen();
    EXPECT_TRUE(RegistrationFrm->WaiverPanel->isVisible());
    EXPECT_FALSE(RegistrationFrm->SubmitBtn->isEnabled());
    // The box works in both directions: clearing it has to lock the button again, not just leave
    // it open once accepted.
    RegistrationFrm->WaiverCheckBox->setChecked(true);
    EXPECT_TRUE(RegistrationFrm->SubmitBtn->isEnabled());
    RegistrationFrm->WaiverCheckBox->setChecked(false);
    EXPECT_FALSE(RegistrationFrm->SubmitBtn->isEnabled());

    // Opening the waiver text hides the registration, and Back brings it forward again. That
    // return counts as a new showing, so the acceptance starts afresh.
    RegistrationFrm->Button1->click();
    ASSERT_NE(WaiverFrm, nullptr);
    EXPECT_FALSE(RegistrationFrm->isVisible());
    EXPECT_TRUE(WaiverFrm->isVisible());
    EXPECT_EQ(WaiverFrm->Caption(), "Waiver Form");
    EXPECT_EQ(WaiverFrm->Memo1->toPlainText(), "Ride at your own risk.");
    WaiverFrm->BackBtn->click();
    EXPECT_TRUE(RegistrationFrm->isVisible());
    EXPECT_FALSE(RegistrationFrm->SubmitBtn->isEnabled()) << "accepted again on every showing";

    RegistrationFrm->Hide();
    // The second event has no waiver, and its button must be usable without the box ever being
    // touched, even though the form was locked a moment ago.
    event_ = ++lastEvent_;
    MakeEvent({3});
    ShowScreen();
    EXPECT_FALSE(RegistrationFrm->WaiverPanel->isVisible());
    EXPECT_TRUE(RegistrationFrm->SubmitBtn->isEnabled());
}

// Follows one tree through ticking, unticking, a second showing and the hand-off from the
// open-lines screen. The item pointers taken at the start are kept on purpose: they stay valid
// just as long as the tree is not rebuilt, and the test checks that too.
TEST_F(RegistrationScreen, TickingOpensRoundsOnlyForClassesWithoutAClassFee) {
    MakeEvent({3});
    ShowScreen();
    QTreeWidgetItem* open4d = ClassItem("Open 4D");
    QTreeWidgetItem* exhibition = ClassItem("Exhibition");
    // Fatal, since the pointers are dereferenced in the rest of the test.
    ASSERT_NE(open4d, nullptr);
    ASSERT_NE(exhibition, nullptr);
    EXPECT_EQ(open4d->text(0), "Open 4D    $35.00");
    EXPECT_EQ(exhibition->text(0), "Exhibition    (Paid per round)");
    ASSERT_EQ(open4d->childCount(), 3);
    ASSERT_EQ(exhibition->childCount(), 3);
    EXPECT_TRUE(open4d->child(0)->isDisabled());
    EXPECT_FALSE(open4d->isExpanded());

    // The class opens so its rounds can be read, but the one fee pays for all of them, so there is
    // nothing to choose.
    Tick(open4d);
    EXPECT_TRUE(open4d->isExpanded());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(open4d->child(i)->isDisabled()) << "class fee: rounds stay read-only";

    Tick(exhibition);
    QTreeWidgetItem* morning = exhibition->child(0);
    EXPECT_FALSE(morning->isDisabled());
    // Morning is the one round with carry, and the choice appears as a child item of the round.
    // That makes the tree three levels deep: class, round, Carry.
    ASSERT_EQ(morning->childCount(), 1);
    EXPECT_EQ(morning->child(0)->text(0), "Carry");
    Tick(morning);
    Tick(morning->child(0));
    EXPECT_TRUE(morning->isExpanded());

    // Clearing the class has to reach down both levels. A round or carry that kept its tick under
    // an unticked class would look chosen while it is disabled.
    Tick(exhibition, false);
    EXPECT_TRUE(morning->isDisabled());
    EXPECT_EQ(morning->checkState(0), Qt::Unchecked);
    EXPECT_EQ(morning->child(0)->checkState(0), Qt::Unchecked);

    // Same event again: the ticks stay.
    RegistrationFrm->Hide();
    // The comparison of pointers after this showing proves that the tree was kept and not merely
    // rebuilt with the same ticks.
    RegistrationFrm->Show();
    EXPECT_EQ(ClassItem("Open 4D"), open4d);
    EXPECT_EQ(open4d->checkState(0), Qt::Checked);

    // Add to Invoice of the open-lines screen: the same tree with no class ticked.
    Tick(exhibition);
    // A round is ticked as well, so the hand-off below has something to clear beneath the class
    // level.
    Tick(exhibition->child(1));
    TUnpaidInvoiceFrm& openLines = *platform::ui::CreateForm(UnpaidInvoiceFrm);
    openLines.ProducerID = kProducer;  // the open lines of the event just registered for
    openLines.Association = kAssociation;
    openLines.Event = event_;
    openLines.Show();
    RegistrationFrm->Hide();
    // The open-lines screen passes its event on, hides and shows the registration. As the event is
    // the one already loaded, the same items must come back, this time with all ticks removed.
    HandOffToRegistrationUnticked(*UnpaidInvoiceFrm);
    EXPECT_FALSE(UnpaidInvoiceFrm->isVisible());
    EXPECT_TRUE(RegistrationFrm->isVisible());
    EXPECT_EQ(ClassItem("Open 4D"), open4d);
    EXPECT_EQ(open4d->checkState(0), Qt::Unchecked);
    EXPECT_EQ(exhibition->checkState(0), Qt::Unchecked);
    EXPECT_EQ(exhibition->child(1)->checkState(0), Qt::Unchecked)
        << "unticking a class unticks its rounds";
    EXPECT_TRUE(exhibition->child(1)->isDisabled());
}

// The checks run in a set order and each stops the submit, so every press below gets one message
// further: name list not ready, no contestant, no animal. Open 4D is a race class, which is why an
// animal is asked for.
TEST_F(RegistrationScreen, ChecksAskForANameAContestantAndAnAnimal) {
    MakeEvent({3});
    ShowScreen();
    Tick(ClassItem("Open 4D"));
    RegistrationFrm->SubmitBtn->click();
    // Prepares the name list without choosing from it, which separates the first message from the
    // second.
    RegistrationFrm->NamesComboEnter();
    RegistrationFrm->SubmitBtn->click();
    ChooseName("Rae Rider");
    RegistrationFrm->SubmitBtn->click();
    // The whole list is compared, so one press giving two messages, or a press giving none, would
    // fail.
    EXPECT_EQ(fx->dialogs->Texts(),
              (std::vector<std::string>{"You must have a name selected to register.",
                                        "Select a Contestant", "Select Animal"}));
    EXPECT_TRUE(OpenLines().empty());
    // A refused submit must leave the button usable, or the user could not correct the entry and
    // try again.
    EXPECT_TRUE(RegistrationFrm->SubmitBtn->isEnabled());
    // The account holder comes first and the child second.
    ASSERT_EQ(RegistrationFrm->NamesCombo->count(), 2);
    EXPECT_EQ(RegistrationFrm->NamesCombo->itemText(1), "Kid Rider");
}

// Three entries in a row for the same customer and event: a race entry with everything, a non-race
// entry and a second race entry. They show which lines are written every time, which with every
// race entry and which just once.
TEST_F(RegistrationScreen, SubmitWritesEveryLineAndShowsTheOpenLines) {
    MakeEvent({3});
    ShowScreen();
    ChooseName("Rae Rider");
    ChooseAnimal("Ace");
    RegistrationFrm->CommentEdit->setText("Stall near the gate");
    // [race, non-race]: the round lines carry the race and the Sales account too.
    Tick(ClassItem("Open 4D"));
    // These ticks reach disabled rounds because they are set from code. A class with one fee still
    // has to give a single line with round 0 and 35.00.
    for (int i = 0; i < 3; ++i)
        ClassItem("Open 4D")->child(i)->setCheckState(0, Qt::Checked);  // ignored
    QTreeWidgetItem* exhibition = ClassItem("Exhibition");
    Tick(exhibition);
    Tick(exhibition->child(0));
    Tick(exhibition->child(0)->child(0));  // carry
    Tick(exhibition->child(2));
    RegistrationFrm->SubmitBtn->click();

    EXPECT_TRUE(fx->dialogs->Texts().empty());
    const std::vector<Line> first = {
        {1, "Open 4D", 0, "Open 4D", "35.00", "Sales", true, false, "Rae Rider", "Ace", false,
         false, false, true},
        {2, "Exhibition", 1, "Morning", "10.00", "Sales", true, true, "Rae Rider", "Ace", false,
         false, false, true},
        {3, "Exhibition", 3, "Night", "14.00", "Sales", true, false, "Rae Rider", "Ace", false,
         false, false, true},
        {kBankFee},
        {200, "", 0, "Shavings", "8.00", "FSales", false, false, "", "", false, false, true, false},
        {201, "", 0, "Stall", "20.00", "FSales", false, false, "", "", false, false, true, false},
        {202, "", 0, "Office fee", "5.00", "CSales", false, false, "Rae Rider", "", false, false,
         true, false},
    };
    EXPECT_EQ(OpenLines(), first);
    EXPECT_EQ(Comments(), 1);
    // 35 + 10 + 14 for the classes, 1.50 for the fee and 8 + 20 + 5 for the items make 93.50.
    // Nothing has been paid, so the balance is the same.
    EXPECT_EQ(AppObj->ICharges, Currency::Parse("93.5"));
    EXPECT_EQ(AppObj->IBalance, Currency::Parse("93.5"));
    // The value the open lines carry in their Invoice column, so the next screen shows exactly the
    // rows just written.
    EXPECT_EQ(AppObj->Invoice, -1);
    EXPECT_EQ(AppObj->Path, "RegFrm");
    EXPECT_FALSE(RegistrationFrm->isVisible());
    ASSERT_NE(UnpaidInvoiceFrm, nullptr);
    EXPECT_TRUE(UnpaidInvoiceFrm->isVisible());
    // The open-lines screen holds its own copy of the event key, and all three parts have to
    // arrive there.
    EXPECT_EQ(UnpaidInvoiceFrm->ProducerID, kProducer);
    EXPECT_EQ(UnpaidInvoiceFrm->Event, event_);
    EXPECT_EQ(UnpaidInvoiceFrm->Association, kAssociation);
    // After a successful submit the choices are cleared, so a further press cannot repeat the
    // entry by accident. After a failed one they are kept, as the rollback test below shows.
    EXPECT_EQ(RegistrationFrm->NamesCombo->currentIndex(), -1);
    EXPECT_TRUE(RegistrationFrm->CommentEdit->text().isEmpty());
    UnpaidInvoiceFrm->Hide();

    // A non-race entry for the child: the rebuilt tree has no tick left; no items, no second bank
    // fee.
    RegistrationFrm->Show();
    EXPECT_EQ(ClassItem("Open 4D")->checkState(0), Qt::Unchecked);
    ChooseName("Kid Rider");
    ChooseAnimal("Zed");
    Tick(ClassItem("Exhibition"));
    Tick(ClassItem("Exhibition")->child(1));
    RegistrationFrm->SubmitBtn->click();
    std::vector<Line> lines = OpenLines();
    // One more line than before: Evening alone. The fee is already among the open lines, and an
    // entry without a race brings no items.
    ASSERT_EQ(lines.size(), first.size() + 1);
    // Numbering goes on from the highest class line, so this one gets 4. It sorts before the fee
    // at 100 and therefore stands at index 3.
    EXPECT_EQ(lines[3], (Line{4, "Exhibition", 2, "Evening", "12.00", "FSales", false, false,
                              "Kid Rider", "Zed", true, false, false, true}));
    UnpaidInvoiceFrm->Hide();

    // A second race entry repeats only the items charged with every entry.
    RegistrationFrm->Show();
    ChooseName("Kid Rider");
    ChooseAnimal("Zed");
    Tick(ClassItem("Open 4D"));
    RegistrationFrm->SubmitBtn->click();
    lines = OpenLines();
    // Eleven lines in all: the seven of the first entry, Evening, and now Open 4D with Shavings
    // and Stall.
    ASSERT_EQ(lines.size(), first.size() + 4);
    EXPECT_EQ(lines[4].eOrder, 5);
    EXPECT_EQ(lines[4].eClass, "Open 4D");
    std::vector<std::string> items;
    // Picks out the items by their position from 200 up. Repeated ones keep their number, so the
    // two Shavings both stand at 200, and Office fee appears once.
    for (const Line& l : lines)
        if (l.eOrder >= 200) items.push_back(std::to_string(l.eOrder) + " " + l.memo);
    EXPECT_EQ(items, (std::vector<std::string>{"200 Shavings", "200 Shavings", "201 Stall",
                                               "201 Stall", "202 Office fee"}));
}

// A refused repeat entry shows the classes as they are, each with its box to tick again.
TEST_F(RegistrationScreen, AfterARefusedRepeatEntryTheClassesCanBeTickedAgain) {
    MakeEvent({3});
    ShowScreen();
    // The same entry twice: the first goes through and is put out of the way, the second must be
    // refused because this contestant and animal are already in the class.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ChooseName("Rae Rider");
        ChooseAnimal("Ace");
        Tick(ClassItem("Open 4D"));
        RegistrationFrm->SubmitBtn->click();
        if (attempt == 0) {
            ASSERT_TRUE(fx->dialogs->Texts().empty()) << fx->dialogs->LastText();
            UnpaidInvoiceFrm->Hide();
            RegistrationFrm->Show();
        }
    }
    // The message names contestant, animal and class, and the promise that nothing was added
    // covers the whole entry.
    EXPECT_EQ(fx->dialogs->LastText(),
              "Rae Rider with Ace is already entered in Open 4D. Nothing was added.");
    ASSERT_TRUE(RegistrationFrm->isVisible());
    QTreeWidget* tree = RegistrationFrm->ClassesView;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        // An item without a check box also reports Unchecked, so the state alone would prove
        // nothing. Qt draws a box just when the item holds a value for this role, and that is what
        // is tested here.
        EXPECT_TRUE(item->data(0, Qt::CheckStateRole).isValid()) << item->text(0).toStdString();
        EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    }
    // The boxes must work as well as be visible: ticking a class has to open its rounds as on a
    // newly built tree.
    Tick(ClassItem("Exhibition"));
    EXPECT_FALSE(ClassItem("Exhibition")->child(0)->isDisabled()) << "its rounds open";
}

// The database 60 ms away each way, as on a real network.
class RegistrationOverASlowLink : public RegistrationScreen {
protected:
    // Applied in each direction, so a request and its answer take at least 120 ms.
    static constexpr std::chrono::milliseconds kDelay{60};
    // Replaces the base suite's set-up but fills the same static fx, so all helpers of the base
    // class work unchanged against the slow database. This holds because one suite tears its
    // fixture down before the next sets up its own.
    static void SetUpTestSuite() {
        fx = std::make_unique<coretest::DataModuleFixture>(
            "registration_slow", true, [](InstallSettings& settings) {
                // The proxy must get the real port before the setting is overwritten with its own.
                // The other way round it would forward to itself.
                link = std::make_unique<testsupport::DelayingProxy>(settings.dbPort, kDelay);
                settings.dbPort = link->Port();
            });
    }
    static void TearDownTestSuite() {
        // The fixture goes first, because its connections run through the link and still need it
        // while they close.
        fx.reset();
        link.reset();
    }
    static std::unique_ptr<testsupport::DelayingProxy> link;
};
std::unique_ptr<testsupport::DelayingProxy> RegistrationOverASlowLink::link;

// The second press arrives while the first still waits for the database. It has to be dropped
// without a word: if it ran as a submit of its own, it would either write a second set of lines or
// bring up the message about a repeated entry.
TEST_F(RegistrationOverASlowLink, ADoubleSubmitWritesOneEntry) {
    MakeEvent({3});
    ShowScreen();
    ChooseName("Rae Rider");
    ChooseAnimal("Ace");
    RegistrationFrm->CommentEdit->setText("Stall near the gate");
    Tick(ClassItem("Open 4D"));
    const auto took = clienttest::PressTwiceWithinTheDelay(RegistrationFrm->SubmitBtn);
    // Guards the test itself. If the presses took less than one round trip of 120 ms, the submit
    // did not wait on the link and the result would say nothing about a double press.
    EXPECT_GE(took, 2 * kDelay) << "the second press came after the first had ended";
    EXPECT_TRUE(fx->dialogs->Texts().empty()) << fx->dialogs->LastText();
    std::vector<std::string> memos;
    for (const Line& l : OpenLines()) memos.push_back(l.memo);
    // Each line of a first race entry exactly once, in EOrder order.
    EXPECT_EQ(memos, (std::vector<std::string>{"Open 4D", "Bank Processing Fee", "Shavings",
                                               "Stall", "Office fee"}));
    EXPECT_EQ(Comments(), 1);
    ASSERT_NE(UnpaidInvoiceFrm, nullptr);
    EXPECT_TRUE(UnpaidInvoiceFrm->isVisible());
    EXPECT_FALSE(RegistrationFrm->isVisible());
}

// Every argument of every procedure call lands in its own column: read back whole, the lines show
// a swap of any two arguments of different values. The round line carries the event's isProduct,
// the class-fee line false.
TEST_F(RegistrationScreen, EveryArgumentOfEachJournalLineReachesItsColumn) {
    // The values are picked to differ where they can: contestant, animal, round, amounts and
    // accounts are all distinct, so two swapped arguments change the text that is read back.
    MakeEvent({3});
    // Changed before the screen is shown, because showing it is what loads the event into AppObj.
    // The fatal check after it makes sure the flag has arrived.
    fx->Execute("update wEvents set isProduct = TRUE where ProducerID = " +
                std::to_string(kProducer) + " and Event = " + std::to_string(event_));
    ShowScreen();
    ASSERT_TRUE(AppObj->isProduct);
    ChooseName("Kid Rider");
    ChooseAnimal("Ace");
    Tick(ClassItem("Open 4D"));
    QTreeWidgetItem* exhibition = ClassItem("Exhibition");
    Tick(exhibition);
    // Evening is round 2 and costs 12, so neither its number nor its price can be taken for that
    // of the class line.
    Tick(exhibition->child(1));
    RegistrationFrm->SubmitBtn->click();
    ASSERT_TRUE(fx->dialogs->Texts().empty()) << fx->dialogs->LastText();

    // kind: s text, i integer, b boolean, d date, m money; NULL reads "-".
    const std::vector<std::pair<const char*, char>> columns = {
        {"UserName", 's'},   {"ProducerID", 'i'}, {"CustID", 'i'},    {"Association", 's'},
        {"Event", 'i'},      {"EOrder", 'i'},     {"EClass", 's'},    {"Round", 'i'},
        {"isProduct", 'b'},  {"JDate", 'd'},      {"Invoice", 'i'},   {"RName", 's'},
        {"Horse", 's'},      {"Race", 'b'},       {"Carry", 'b'},     {"Memo", 's'},
        {"Refund", 'b'},     {"Refunded", 'b'},   {"Funded", 'b'},    {"FundedRec", 'i'},
        {"DCFee", 'b'},      {"Charge", 'b'},     {"ChargeRec", 'i'}, {"ComFunded", 'b'},
        {"ComRec", 'i'},     {"Qty", 'i'},        {"Price", 'm'},     {"Credit", 'm'},
        {"Account", 's'},    {"Fixed", 'b'},      {"Printed", 'b'},   {"Posted", 'b'},
        {"ShowDelBtn", 'b'}, {"Child", 'b'}};
    platform::db::Connection other(testsupport::OwnerParams(fx->db));
    other.Open();
    platform::db::Dataset q(other);
    q.SetSQL("select * from wJournal where CustID = :CustID and Invoice = -1 order by EOrder, Rec");
    q.ParamByName("CustID").SetInteger(custID_);
    q.Open();
    std::vector<std::string> lines;
    for (q.First(); !q.Eof(); q.Next()) {
        std::string line;
        for (const auto& [name, kind] : columns) {
            // The kind in the table chooses the accessor, so a column added to the list must be
            // given the letter that suits its type.
            const auto& f = q.FieldByName(name);
            if (!line.empty()) line += "|";
            // Tested before the kinds, since an accessor would turn a NULL into an empty text or
            // 0. The expected lines use the difference: the class-fee line has no round at all,
            // not round 0.
            if (f.IsNull()) {
                line += "-";
            } else if (kind == 'b') {
                line += f.AsBoolean() ? "T" : "F";
            } else if (kind == 'i') {
                line += std::to_string(f.AsInteger());
            } else if (kind == 'm') {
                line += f.AsCurrency().ToString(2);
            } else if (kind == 'd') {
                const platform::db::Date d = f.AsDate();
                // Month and day are written without leading zeros. The expected day further down
                // is put together in the same way and has to stay in step with this.
                line += std::to_string(static_cast<int>(d.year())) + "-" +
                        std::to_string(static_cast<unsigned>(d.month())) + "-" +
                        std::to_string(static_cast<unsigned>(d.day()));
            } else {
                line += f.AsString();
            }
        }
        lines.push_back(line);
    }
    // The first five columns are the same in every line: user, producer, customer, association and
    // event.
    const std::string head =
        AppObj->Email + "|7|" + std::to_string(custID_) + "|TEST|" + std::to_string(event_) + "|";
    // The lines carry the database server's day, not the computer's (pinned far from it).
    const platform::db::Date serverDay = fx->ServerToday();
    // If the server's day happened to be the pinned day, the test could not tell whose clock the
    // lines carry.
    ASSERT_NE(serverDay, kToday);
    const std::string day = std::to_string(static_cast<int>(serverDay.year())) + "-" +
                            std::to_string(static_cast<unsigned>(serverDay.month())) + "-" +
                            std::to_string(static_cast<unsigned>(serverDay.day()));
    // The class and round lines have quantity 1 and a price equal to the credit. The fee and the
    // items have no quantity and a price of 0.00, with the amount in the credit alone. The child
    // flag at the end is set on all six lines because the entry is for Kid Rider.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         head + "1|Open 4D|-|F|" + day +
                             "|-1|Kid Rider|Ace|T|F|Open "
                             "4D|F|F|F|0|F|F|0|F|0|1|35.00|35.00|"
                             "Sales|F|F|F|T|T",
                         head + "2|Exhibition|2|T|" + day +
                             "|-1|Kid Rider|Ace|T|F|Evening|F|F|F|0|F|F|0|F|0|1|12.00|"
                             "12.00|Sales|F|F|F|T|T",
                         head + "100|-|-|F|" + day +
                             "|-1|-|-|F|F|Bank Processing Fee|F|F|F|0|T|F|0|F|0|-|0.00|1.50|"
                             "BankFees|T|F|F|F|T",
                         head + "200|-|-|F|" + day +
                             "|-1|-|-|F|F|Shavings|F|F|F|0|F|F|0|F|0|-|0.00|8.00|FSales|T|"
                             "F|F|"
                             "F|T",
                         head + "201|-|-|F|" + day +
                             "|-1|-|-|F|F|Stall|F|F|F|0|F|F|0|F|0|-|0.00|20.00|FSales|T|F|"
                             "F|F|T",
                         head + "202|-|-|F|" + day +
                             "|-1|Kid Rider|-|F|F|Office fee|F|F|F|0|F|F|0|F|0|-|0.00|5.00|"
                             "CSales|T|F|F|F|T",
                     }));
    UnpaidInvoiceFrm->Hide();
}

// The processing fee is the open line marked as the fee (DCFee), whatever account it was written
// with, as the database's rules have it: an entry beside it adds no second fee and is taken.
TEST_F(RegistrationScreen, AFeeLineWrittenWithAnotherAccountIsStillTheEventsFee) {
    MakeEvent({3});
    // Written directly into the table before the screen opens, with an account that differs from
    // the BankFees set in SetUp. A search for the fee by account would miss this line and add a
    // second one.
    fx->Execute(
        "insert into wJournal (CustID, ProducerID, Association, Event, Invoice, EOrder, Memo, "
        "DCFee, Credit, Account, Fixed) values (" +
        std::to_string(custID_) + ", " + Key() +
        ", -1, 100, 'Bank Processing Fee', TRUE, 1.5, 'OldFees', TRUE)");
    ShowScreen();
    ChooseName("Rae Rider");
    ChooseAnimal("Ace");
    // Exhibition is no race class, so no items are added, and the result is down to the round and
    // the fee.
    Tick(ClassItem("Exhibition"));
    Tick(ClassItem("Exhibition")->child(1));
    RegistrationFrm->SubmitBtn->click();
    EXPECT_TRUE(fx->dialogs->Texts().empty()) << fx->dialogs->LastText();
    std::vector<std::string> lines;
    for (const Line& l : OpenLines()) lines.push_back(l.memo + "/" + l.account);
    // The fee keeps OldFees: the existing line is left as it is, not rewritten with the current
    // account.
    EXPECT_EQ(lines, (std::vector<std::string>{"Evening/FSales", "Bank Processing Fee/OldFees"}));
    // The form may still be null here if the submit was refused and the open-lines screen was
    // never opened.
    if (UnpaidInvoiceFrm != nullptr) UnpaidInvoiceFrm->Hide();
}

// Whether an entry is taken is decided on the database server's day, in the transaction that
// writes it: a computer whose clock is behind, which still shows the registration open, writes
// nothing after the close, nor after the event stopped taking entries.
TEST_F(RegistrationScreen, TheCloseIsTestedOnTheServersDayWhenTheEntryIsWritten) {
    const platform::db::Date serverDay = fx->ServerToday();
    const auto daysFromServer = [&](int days) {
        return platform::db::Date{std::chrono::sys_days(serverDay) + std::chrono::days(days)};
    };
    struct Case {
        const char* what;
        // Counted from the server's day, unlike EventSetup::closingDay, which counts from the
        // pinned test day.
        int closingDay;  // days from the server's day
        bool stopsTakingEntries;
        const char* told;
    };
    // In the second case the closing day is still ahead on both clocks, so the refusal has to come
    // from the flag that changes after the screen was shown.
    const Case cases[] = {
        {"closed yesterday on the server", -1, false, kRegistrationClosedMessage},
        {"no more entries since the screen showed", 3, true, kNoRegistrationsMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        event_ = ++lastEvent_;
        MakeEvent({3});
        // Replaces the closing day from MakeEvent with one computed by the server itself, so the
        // test holds on whatever day it runs.
        fx->Execute("update wEvents set CDate = CURRENT_DATE + " + std::to_string(c.closingDay) +
                    " where ProducerID = " + std::to_string(kProducer) +
                    " and Event = " + std::to_string(event_));
        // Thirty days behind the server, so a closing day of yesterday on the server is still 29
        // days ahead for the computer.
        const platform::db::Date clock = daysFromServer(-30);
        platform::os::SetNowForTesting([clock] { return LocalNoon(clock); });
        fx->dialogs->Clear();
        ShowScreen();
        // Makes sure the screen really does show an open registration. Otherwise the submit might
        // be stopped on the client and the server's check never reached.
        ASSERT_EQ(RegistrationFrm->CDate->text().toStdString().rfind("Registration Ends: ", 0), 0u)
            << RegistrationFrm->CDate->text().toStdString();
        // Has to come after ShowScreen, so that the screen still holds the older state in which
        // entries were taken.
        if (c.stopsTakingEntries)
            fx->Execute("update wEvents set TakeRegs = FALSE where ProducerID = " +
                        std::to_string(kProducer) + " and Event = " + std::to_string(event_));
        ChooseName("Rae Rider");
        ChooseAnimal("Ace");
        RegistrationFrm->CommentEdit->setText("late");
        Tick(ClassItem("Open 4D"));
        RegistrationFrm->SubmitBtn->click();
        EXPECT_EQ(fx->dialogs->LastText(), c.told);
        EXPECT_TRUE(OpenLines().empty());
        // The comment belongs to the same transaction as the lines, so a refused entry may not
        // leave it behind either.
        EXPECT_EQ(Comments(), 0);
        EXPECT_TRUE(RegistrationFrm->isVisible());
        RegistrationFrm->Hide();
    }
}

// The reverse of the default set-up: here the class without a race comes first. It is booked to
// FSales without the race mark, because the race turns on with the first race class and applies
// from there on, not backwards.
TEST_F(RegistrationScreen, RaceOrderDecidesTheAccountOfEachLine) {
    // Without the default classes there are no items either, which leaves the two class lines and
    // the fee.
    MakeEvent({3}, false);
    AddClass("Exhibition", 1, false, false, false, "0", "");
    AddRound("Exhibition", 1, "Morning", "10", false);
    AddClass("Open 4D", 2, true, true, false, "35", "");
    ShowScreen();
    ChooseName("Kid Rider");
    ChooseAnimal("Zed");
    Tick(ClassItem("Exhibition"));
    Tick(ClassItem("Exhibition")->child(0));
    Tick(ClassItem("Open 4D"));
    RegistrationFrm->SubmitBtn->click();
    const std::vector<Line> lines = OpenLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (Line{1, "Exhibition", 1, "Morning", "10.00", "FSales", false, false,
                              "Kid Rider", "Zed", true, false, false, true}));
    EXPECT_EQ(lines[1], (Line{2, "Open 4D", 0, "Open 4D", "35.00", "Sales", true, false,
                              "Kid Rider", "Zed", true, false, false, true}));
    EXPECT_EQ(lines[2].memo, "Bank Processing Fee");
    // The fee line follows the entry's contestant, here the child, although it bears no name
    // itself.
    EXPECT_TRUE(lines[2].child);
}

// The item's text uses brackets and dollar signs around comments and fees. A name that contains
// them must still reach the line whole, so it may not be recovered by cutting the text at such a
// sign.
TEST_F(RegistrationScreen, ClassNamesWithBracketsOrDollarsStillRegister) {
    MakeEvent({3}, false);
    AddClass("Open (4D)", 1, false, true, false, "40", "entry $5");
    AddClass("Pee $Wee", 2, false, false, false, "0", "");
    AddRound("Pee $Wee", 1, "Lead line", "7", false);
    ShowScreen();
    EXPECT_EQ(RegistrationFrm->ClassesView->topLevelItem(0)->text(0),
              "Open (4D)    $40.00    (entry $5)");
    // Prepares the name list but chooses nobody. Neither class is a race, so the entry is accepted
    // without contestant or animal, where Open 4D would be refused.
    RegistrationFrm->NamesComboEnter();
    // Taken by position and not through ClassItem, so the test does not lean on a search in the
    // very texts it is about.
    Tick(RegistrationFrm->ClassesView->topLevelItem(0));
    QTreeWidgetItem* peeWee = RegistrationFrm->ClassesView->topLevelItem(1);
    Tick(peeWee);
    Tick(peeWee->child(0));
    RegistrationFrm->SubmitBtn->click();
    const std::vector<Line> lines = OpenLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].eClass, "Open (4D)");
    EXPECT_EQ(lines[0].credit, "40.00");
    EXPECT_EQ(lines[1].eClass, "Pee $Wee");
    EXPECT_EQ(lines[1].memo, "Lead line");
    EXPECT_EQ(lines[0].rName, "") << "a nameless non-race entry";
    EXPECT_TRUE(lines[0].child) << "kept: a nameless entry counts as a family member's";
}

// Makes the database refuse one line of an entry and checks both sides: nothing of the entry stays
// in the tables, and everything the user typed or chose stays on the screen.
TEST_F(RegistrationScreen, AFailedLineRollsBackTheWholeEntry) {
    MakeEvent({3});
    // A separate connection as owner, since the objects below are created and dropped outside the
    // client's own session.
    platform::db::Connection owner(testsupport::OwnerParams(fx->db));
    owner.Open();
    owner.ExecuteImmediate("create exception REJECT_BANK_FEE 'bank fee rejected'");
    owner.ExecuteImmediate("grant usage on exception REJECT_BANK_FEE to public");
    // Refuses just the line at position 100, the bank fee, and just for this customer. The class
    // line, the items and the comment would be accepted, so their absence afterwards shows that
    // they were rolled back.
    owner.ExecuteImmediate(
        "create trigger REJECT_BANK_FEE_LINE for wJournal before insert as begin "
        "if (new.EOrder = 100 and new.CustID = " +
        std::to_string(custID_) + ") then exception REJECT_BANK_FEE; end");
    ShowScreen();
    ChooseName("Rae Rider");
    ChooseAnimal("Ace");
    RegistrationFrm->CommentEdit->setText("keep me");
    Tick(ClassItem("Open 4D"));
    // A marker value that no entry here adds up to. If it is still there after the failure, the
    // totals were not touched.
    AppObj->ICharges = Currency::Parse("7");
    RegistrationFrm->SubmitBtn->click();

    const std::vector<std::string> texts = fx->dialogs->Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The server's text comes wrapped in more wording, so the start and the contained reason are
    // checked and not the whole message.
    EXPECT_EQ(texts[0].rfind("Exception message = ", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("bank fee rejected"), std::string::npos) << texts[0];
    EXPECT_TRUE(OpenLines().empty());
    EXPECT_EQ(Comments(), 0);
    EXPECT_TRUE(RegistrationFrm->isVisible());
    EXPECT_TRUE(UnpaidInvoiceFrm == nullptr || !UnpaidInvoiceFrm->isVisible());
    EXPECT_EQ(RegistrationFrm->CommentEdit->text(), "keep me");
    EXPECT_EQ(RegistrationFrm->NamesCombo->currentText(), "Rae Rider");
    EXPECT_EQ(RegistrationFrm->AnimalsCombo->currentText(), "Ace");
    EXPECT_EQ(AppObj->ICharges, Currency::Parse("7")) << "totals untouched";

    // The trigger has to go first, because the server does not let an exception be dropped while a
    // trigger still uses it.
    owner.ExecuteImmediate("drop trigger REJECT_BANK_FEE_LINE");
    owner.ExecuteImmediate("drop exception REJECT_BANK_FEE");
    // The reconnection closed the event row; the next showing reloads it and the submit goes
    // through.
    RegistrationFrm->Hide();
    RegistrationFrm->Show();
    EXPECT_EQ(RegistrationFrm->CDate->text().toStdString(), "Registration Ends: 6/18/30 (12am)");
    // The class is ticked again, while contestant and animal are still chosen from the failed
    // attempt.
    Tick(ClassItem("Open 4D"));
    RegistrationFrm->SubmitBtn->click();
    // Class line, bank fee and three items: a complete first entry, so the failed attempt left
    // nothing that would count as an earlier fee or item.
    EXPECT_EQ(OpenLines().size(), 5u);
}

TEST_F(RegistrationScreen, AddButtonsOpenTheListsWhichReturnToRegistration) {
    MakeEvent({3});
    ShowScreen();
    struct Case {
        QPushButton* button;
        // A function and not a pointer, because the list form may not exist until the button is
        // pressed. A pointer copied into the table beforehand could still be null.
        std::function<TAccountListScreen*()> list;
    };
    for (const Case& c :
         std::vector<Case>{{RegistrationFrm->AddNameBtn, [] { return ChildrenFrm; }},
                           {RegistrationFrm->AddCritterBtn, [] { return AnimalsFrm; }}}) {
        // Set to another screen before each press, so the "RegFrm" expected afterwards must have
        // been written by that button.
        AppObj->Path = "MainFrm";
        c.button->click();
        TAccountListScreen* list = c.list();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        // Tells the list that it was opened from the registration. Back has to clear it again, or
        // a later visit from elsewhere would also return here.
        EXPECT_TRUE(list->bRegistration);
        EXPECT_EQ(AppObj->Path, "RegFrm");
        EXPECT_FALSE(RegistrationFrm->isVisible());
        list->BackBtn->click();
        EXPECT_FALSE(list->isVisible());
        EXPECT_FALSE(list->bRegistration);
        EXPECT_TRUE(RegistrationFrm->isVisible());
    }
}

}  // namespace
