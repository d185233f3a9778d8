// What leads away from the main screen, on the demo database: the menu's hand-offs, the tile
// selection with its pay-to-watch gate, the favourites list (same gate) and log-off.

#include "client/core/AccountForgetting.h"
#include "client/core/TimingLog.h"
#include "client/screens/account/AccountFrmU.h"
#include "client/screens/account/AnimalsFrmU.h"
#include "client/screens/account/ChildrenFrmU.h"
#include "client/screens/account/DeviceInfoFrmU.h"
#include "client/screens/account/MembershipsFrmU.h"
#include "client/screens/account/MyEventsFrmU.h"
#include "client/screens/account/TeamsFrmU.h"
#include "client/screens/billing/LedgerFrmU.h"
#include "client/screens/billing/PayWatchFrmU.h"
#include "client/screens/event/BannerFrmU.h"
#include "client/screens/event/EventFrmU.h"
#include "client/screens/event/RegistrationFrmU.h"
#include "client/screens/kit/ForgetsTyping.h"
#include "client/screens/kit/ToolBarScreen.h"
#include "client/shell/EventTiles.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/os/Folders.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using coretest::kDemoEmail;
using coretest::kDemoPassword;
using logontest::Click;
using logontest::DestroyForm;

namespace {

// The names are matched against the tiles and the favourites list, so they must equal the demo
// rows' EName exactly. The trailing notes give producer, association and event number: "1 TBRA 2"
// is the key that the pass test below writes into wJournal as 1, 'TBRA', 2.
constexpr const char* kFreeEvent = "Spring Barrel Classic";         // 1 TBRA 1
constexpr const char* kUnboughtPass = "Summer Barrel Futurity";     // 1 TBRA 2, pay-to-watch
constexpr const char* kBoughtPass = "Heartland Dressage Open";      // 3 HDS 1, bought by demo@
constexpr const char* kChargedWithoutPass = "Youth Soccer Clinic";  // 2 PYSL 4, pay-to-watch

// Takes a null form as not shown, so a test can ask after a screen that no hand-off has created
// yet.
bool Shown(const platform::ui::Form* form) {
    return form != nullptr && form->isVisible();
}

// Reads in binary mode, so that two readings compare byte for byte. A file that cannot be opened
// gives an empty string, the same as an empty file; a caller that compares contents must first
// rule that out.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The four suites below are aliases of this one class, so they share its set-up and helpers while
// reporting under their own names. The screens are global pointers: SetUp makes the sign-in and
// main screens, the hand-offs under test bring up the others, and TearDown destroys them so that
// the next test starts without them.
class HandOffFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink that drops its text is in place before the data module is built and is taken
        // out after the module is gone, so timing lines logged in between go nowhere.
        SetTimingLogSink([](const std::string&) {});
        // The update server's replies may take 2 s (the menu's Update against a silent server).
        fx = std::make_unique<coretest::DataModuleFixture>(
            "menu", true, [](InstallSettings& settings) { settings.ftpReplyTimeoutSeconds = 2; });
        // The flag is set by hand. With it false a click on the Favorites tab reads nothing, which
        // WithoutConnectionTheListKeepsWhatItShowed relies on.
        DoruMod->CVConnected = true;
        // The sign-in screen is needed as well as the main screen, because log-off hands over to
        // it.
        platform::ui::CreateForm(LogonFrm);
        platform::ui::CreateForm(MainFrm);
    }
    void TearDown() override {
        // The list covers the screens that the tests in these suites can open; a test that reaches
        // a further screen must add it here. The target screens go first, then the main and
        // sign-in screens, and the data module they were created after goes last.
        DestroyForm(RegistrationFrm);
        DestroyForm(EventFrm);
        DestroyForm(PayWatchFrm);
        DestroyForm(AccountFrm);
        DestroyForm(LedgerFrm);
        DestroyForm(ChildrenFrm);
        DestroyForm(AnimalsFrm);
        DestroyForm(TeamsFrm);
        DestroyForm(MembershipsFrm);
        DestroyForm(MyEventsFrm);
        DestroyForm(DeviceInfoFrm);
        DestroyForm(BannerFrm);
        DestroyForm(MainFrm);
        DestroyForm(LogonFrm);
        fx.reset();
        SetTimingLogSink({});
    }

    // Fills in the credentials directly instead of typing them on the sign-in screen, so LogonFrm
    // is neither shown nor hidden here. The demo accounts used below share one password. A failed
    // ASSERT leaves just this helper, before the main screen is shown, and the calling test goes
    // on.
    static void SignInAndShow(const std::string& email) {
        AppObj->Email = email;
        AppObj->UPassword = kDemoPassword;
        ASSERT_TRUE(AppObj->SignIn());
        MainFrm->Show();
    }

    // Back on the main screen, as a target's Back button does it.
    static void ReturnToMain(platform::ui::Form* from) {
        from->Hide();
        MainFrm->Show();
    }

    // The index of the tile that shows the event; -1 when no tile does.
    static int TileOf(const std::string& name) {
        // The position in EventImageBlocks is the index that EventItemClick expects. The first
        // match wins, so an event name must be unique among the tiles for a test to rely on it.
        for (size_t i = 0; i < EventImageBlocks.size(); ++i) {
            if (EventImageBlocks[i]->EventName == name) return static_cast<int>(i);
        }
        return -1;
    }

    static void ClickTile(const std::string& name) {
        const int index = TileOf(name);
        // Stops with the event's name when the search did not produce its tile, so that -1 is not
        // passed on as an index.
        ASSERT_GE(index, 0) << name << " has no tile";
        // Calls the click handler with the tile's index; no mouse event is involved, so the tile
        // need not be scrolled into view.
        MainFrm->EventItemClick(index);
    }

    static void OpenMenu() {
        // The button toggles, so it is clicked only when the panel is closed. isHidden() looks at
        // the panel's own state, while the isVisible() check below also needs the main screen to
        // be showing: call this after MainFrm has been shown.
        if (MainFrm->MasterPanel->isHidden()) Click(MainFrm->MasterBtn);
        ASSERT_TRUE(MainFrm->MasterPanel->isVisible());
    }

    // Sends a real mouse click to the tab bar. Selecting the tab by index would not do: QTabWidget
    // reports no change when the tab is already current, and several tests click the current tab
    // again and expect the list to be read anew.
    static void ClickFavoritesTab() {
        QTabBar* bar = MainFrm->EventsControl->tabBar();
        const int index = MainFrm->EventsControl->indexOf(MainFrm->FavoritesTab);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // Reads the names from column 1 of the grid, top to bottom, so the result shows both what is
    // listed and in which order. It reads the widget and not the dataset, and therefore still
    // works when wFavorites is closed.
    static std::vector<std::string> FavoriteNames() {
        std::vector<std::string> names;
        for (int row = 0; row < MainFrm->FavControlsGrid->rowCount(); ++row) {
            names.push_back(MainFrm->FavControlsGrid->item(row, 1)->text().toStdString());
        }
        return names;
    }

    static void ClickFavorite(const std::string& name) {
        QTableWidget* grid = MainFrm->FavControlsGrid;
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 1)->text().toStdString() != name) continue;
            // The row is scrolled into view before its rectangle is taken: visualItemRect() is in
            // viewport coordinates, and the click has to land inside the viewport.
            grid->scrollToItem(grid->item(row, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualItemRect(grid->item(row, 1)).center());
            return;
        }
        // Reached when no row has the name. FAIL() returns from this helper alone, so the test's
        // own expectations still run afterwards.
        FAIL() << name << " is not in the favourites list";
    }

    // Writes the favourite behind the client's back, straight into the database, so the grid does
    // not change until something makes it read again. CustID decides whose favourite it is; the
    // UserName 'x' is the same for every row added here.
    void AddFavorite(int custID, int producerID, const std::string& association, int event) const {
        std::ostringstream sql;
        sql << "insert into wFavorites (UserName, CustID, ProducerID, Association, Event) values "
               "('x', "
            << custID << ", " << producerID << ", '" << association << "', " << event << ")";
        fx->Execute(sql.str());
    }

    // Built anew for each test and released in TearDown once the screens are gone. Expectations
    // such as "three favourites" count on not finding rows that another test added.
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

// --- menu ---------------------------------------------------------------------------------------

using Menu = HandOffFixture;

// Button and target are functions because the table is built before any click. A form pointer
// copied at that moment could be out of date after the click that creates the screen; calling the
// function reads the global when it is needed.
struct MenuEntry {
    const char* caption;
    std::function<QPushButton*()> button;
    // When false, the click must leave AppObj->Path as it was.
    bool setsPath;
    std::function<platform::ui::Form*()> target;
    const char* targetCaption;
};

// The menu panel and the event tabs take each other's place, so each step checks both: a toggle
// that moved just one of them would fail here.
TEST_F(Menu, DrawerButtonTogglesBetweenMenuAndTabsAndEveryShowingClosesTheMenu) {
    SignInAndShow(kDemoEmail);
    ASSERT_FALSE(MainFrm->MasterPanel->isVisible());
    Click(MainFrm->MasterBtn);
    EXPECT_TRUE(MainFrm->MasterPanel->isVisible());
    EXPECT_FALSE(MainFrm->EventsControl->isVisible());
    Click(MainFrm->MasterBtn);
    EXPECT_FALSE(MainFrm->MasterPanel->isVisible());
    EXPECT_TRUE(MainFrm->EventsControl->isVisible());

    // The menu is left open across the hiding, so that the next showing has something to close.
    Click(MainFrm->MasterBtn);
    MainFrm->Hide();
    MainFrm->Show();
    EXPECT_FALSE(MainFrm->MasterPanel->isVisible());
    EXPECT_TRUE(MainFrm->EventsControl->isVisible());
}

// The menu's Update against an update server that never answers the command opening a data
// connection: the box says why nothing came, and the main screen stays, its menu usable.
TEST_F(Menu, UpdateFromASilentServerSaysWhyAndTheMainScreenStays) {
    // The server runs inside the test on a port that it reports itself, which is why the port is
    // put into the statement below at run time.
    testenv::FtpTestServer silent = testenv::FtpTestServer::SilentTransfers();
    ASSERT_TRUE(silent.Running());
    // The update server's address is data in wBlocks. The row is changed before the sign-in, so
    // whatever reads the block from then on finds the test server.
    fx->Execute("update wBlocks set FTP_Host = '127.0.0.1', FTP_Port = " +
                std::to_string(silent.Port()) + ", FTP_UpdatesDir = '/updates' where Block = 1");
    SignInAndShow(kDemoEmail);
    OpenMenu();
    Click(MainFrm->UpdateBtn);
    // The whole text is compared. Its "2 seconds" is the ftpReplyTimeoutSeconds given in SetUp, so
    // the two must change together. It also shows the order of the update: the signature is asked
    // for first, and without it the zip file is not fetched.
    EXPECT_EQ(fx->dialogs->Texts(),
              (std::vector<std::string>{
                  "The KXUpdate9 file did not download.\nThe signature KXUpdate9.zip.sig could "
                  "not be had (FTP download at 127.0.0.1: the server sent no reply within 2 "
                  "seconds); KXUpdate9.zip was not fetched"}));
    EXPECT_FALSE(platform::ui::Application::Terminated());
    EXPECT_TRUE(Shown(MainFrm));
    // The menu is not reopened first: it was open when Update was clicked and has to be usable
    // still.
    Click(MainFrm->AccountBtn);
    EXPECT_TRUE(Shown(AccountFrm));
}

// My Events is not in this table and has its own test below. Each turn of the loop ends back on
// the main screen, which the next turn's OpenMenu needs.
TEST_F(Menu, EveryButtonShowsItsScreenAndSetsPathWhereItShould) {
    const std::vector<MenuEntry> entries = {
        {"Account", [] { return MainFrm->AccountBtn; }, true, [] { return AccountFrm; },
         "Account Info"},
        {"Ledger", [] { return MainFrm->LedgerBtn; }, true, [] { return LedgerFrm; }, "Ledger"},
        {"Children", [] { return MainFrm->ChildrenBtn; }, true, [] { return ChildrenFrm; },
         "Children"},
        {"Animals", [] { return MainFrm->AnimalsBtn; }, true, [] { return AnimalsFrm; }, "Animals"},
        {"Teams", [] { return MainFrm->TeamsButton; }, false, [] { return TeamsFrm; }, "Teams"},
        {"Memberships", [] { return MainFrm->MembershipsBtn; }, true, [] { return MembershipsFrm; },
         "Memberships"},
        {"About Device", [] { return MainFrm->AboutDeviceBtn; }, true, [] { return DeviceInfoFrm; },
         "Device Info"},
    };
    SignInAndShow(kDemoEmail);
    for (const MenuEntry& entry : entries) {
        SCOPED_TRACE(entry.caption);
        // A value that no screen sets. After the click it tells a button that wrote "MainFrm" from
        // one that left Path alone, as Teams does.
        AppObj->Path = "Elsewhere";
        OpenMenu();
        QPushButton* button = entry.button();
        EXPECT_EQ(button->text().toStdString(), entry.caption);
        Click(button);
        platform::ui::Form* target = entry.target();
        ASSERT_TRUE(Shown(target));
        // The caption is not always the button's text: "Account" opens "Account Info" and "About
        // Device" opens "Device Info", which is why the table holds both.
        EXPECT_EQ(target->Caption(), entry.targetCaption);
        EXPECT_FALSE(MainFrm->isVisible());
        EXPECT_EQ(AppObj->Path, entry.setsPath ? "MainFrm" : "Elsewhere");

        // The screen is kept: a second visit shows the same instance.
        ReturnToMain(target);
        OpenMenu();
        Click(button);
        EXPECT_EQ(entry.target(), target);
        EXPECT_TRUE(Shown(target));

        // Its Back returns to the main screen with the event tabs showing.
        auto* screen = dynamic_cast<TMenuScreen*>(target);
        // The cast doubles as a check that each of the seven targets is a TMenuScreen, the type
        // that supplies the BackBtn clicked next.
        ASSERT_NE(screen, nullptr);
        Click(screen->BackBtn);
        EXPECT_FALSE(Shown(target));
        EXPECT_TRUE(MainFrm->isVisible());
        // The menu was open when the button was clicked. Seeing the tabs here means that coming
        // back has closed it.
        EXPECT_TRUE(MainFrm->EventsControl->isVisible());
    }
    EXPECT_EQ(AppObj->CurrentScreen, "MainFrm");
}

// Behaves like Teams in the table above: the screen opens and Path keeps the value it had, here
// "Elsewhere".
TEST_F(Menu, MyEventsIsOfferedAndOpensTheOwnEventsWithoutTouchingPath) {
    SignInAndShow(kDemoEmail);
    OpenMenu();
    EXPECT_TRUE(MainFrm->MyEventsBtn->isVisible());
    AppObj->Path = "Elsewhere";
    MainFrm->MyEventsBtn->click();
    ASSERT_TRUE(Shown(MyEventsFrm));
    EXPECT_EQ(MyEventsFrm->Caption(), "My Events");
    EXPECT_FALSE(MainFrm->isVisible());
    EXPECT_EQ(AppObj->Path, "Elsewhere");
}

// --- tile selection -----------------------------------------------------------------------------

using TileClick = HandOffFixture;

// One event and the screen its click should lead to: true for the pay-to-watch screen, false for
// the event hub. The tile and the favourites tests share it, because both ways in pass the same
// gate.
struct GateCase {
    const char* event;
    bool payWatchScreen;
};

// The cases cover the ways through the gate: an event without a charge and one whose pass this
// account has bought open the hub, while two charged events without a pass open the pay-to-watch
// screen.
TEST_F(TileClick, OpensTheHubOrThePayWatchScreenAsTheGateSays) {
    const std::vector<GateCase> cases = {
        {kFreeEvent, false},
        {kUnboughtPass, true},
        {kBoughtPass, false},
        {kChargedWithoutPass, true},
    };
    SignInAndShow(kDemoEmail);
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.event);
        AppObj->Path = "Elsewhere";
        ClickTile(c.event);
        EXPECT_EQ(AppObj->EName, c.event);
        EXPECT_EQ(AppObj->Path, "MainFrm");
        EXPECT_FALSE(MainFrm->isVisible());
        // The two checks are opposites, so a click that shows both screens, or neither, fails. In
        // the first case PayWatchFrm may not exist yet, which Shown accepts.
        EXPECT_EQ(Shown(PayWatchFrm), c.payWatchScreen);
        EXPECT_EQ(Shown(EventFrm), !c.payWatchScreen);
        if (Shown(PayWatchFrm)) {
            EXPECT_EQ(PayWatchFrm->Caption(), "PayWatch");
        }
        // The two forms are pointers to different classes. Casting one to the common base gives
        // the conditional expression a type that the other converts to.
        ReturnToMain(c.payWatchScreen ? static_cast<platform::ui::Form*>(PayWatchFrm) : EventFrm);
    }
}

TEST_F(TileClick, AfterThePurchaseTheSameEventOpensTheHub) {
    SignInAndShow(kDemoEmail);
    ClickTile(kUnboughtPass);
    ASSERT_TRUE(Shown(PayWatchFrm));
    // Buys the pass without going through the pay screen's controls. It takes no arguments: the
    // event is the one that the tile click has just selected in AppObj.
    AppObj->PayAllPmt();
    ReturnToMain(PayWatchFrm);

    // The same tile now leads elsewhere, so the gate must look for the pass at the moment of the
    // click and not keep its earlier answer.
    ClickTile(kUnboughtPass);
    EXPECT_TRUE(Shown(EventFrm));
    EXPECT_FALSE(Shown(PayWatchFrm));
}

// A pass must agree in customer, producer, association and event number. For "Summer Barrel
// Futurity" the key is 1, 1, TBRA, 2: the first journal row below has customer 2 and the second
// has association XTRA, so neither opens it. The second row does fit "Futurity Replay", which
// opens the hub.
TEST_F(TileClick, OnlyThisAccountsPassForThisEventCounts) {
    // A pass of another account, and one of this account for the same producer and number under
    // another association.
    fx->Execute(
        "insert into wEvents (ProducerID, Association, Event, EName, Schedule, PayWatch, PayAll, "
        "PayAllAmt, BDate) "
        "values (1, 'XTRA', 2, 'Futurity Replay', TRUE, TRUE, TRUE, 5, CURRENT_DATE + 40)");
    fx->Execute(
        "insert into wJournal (CustID, ProducerID, Association, Event, Invoice, PayAll, Debit) "
        "values (2, 1, 'TBRA', 2, 0, TRUE, 15)");
    fx->Execute(
        "insert into wJournal (CustID, ProducerID, Association, Event, Invoice, PayAll, Debit) "
        "values (1, 1, 'XTRA', 2, 0, TRUE, 5)");
    SignInAndShow(kDemoEmail);
    ClickTile(kUnboughtPass);
    EXPECT_TRUE(Shown(PayWatchFrm));
    ReturnToMain(PayWatchFrm);
    ClickTile("Futurity Replay");
    EXPECT_TRUE(Shown(EventFrm));
}

// The two events share producer 6 and number 1 and differ in association alone. Both are inserted
// before the sign-in so that the main screen's first search gives them tiles. They are opened one
// after the other, so the second turn would also show an association left over from the first.
TEST_F(TileClick, SameProducerAndNumberUnderTwoAssociationsOpenTheirOwnEvent) {
    fx->Execute(
        "insert into wEvents (ProducerID, Association, Event, EName, Schedule, BDate) "
        "values (6, 'AAA', 1, 'Alpha Open', TRUE, CURRENT_DATE + 50)");
    fx->Execute(
        "insert into wEvents (ProducerID, Association, Event, EName, Schedule, BDate) "
        "values (6, 'BBB', 1, 'Beta Open', TRUE, CURRENT_DATE + 51)");
    SignInAndShow(kDemoEmail);
    for (const auto& [name, association] :
         {std::pair{"Alpha Open", "AAA"}, std::pair{"Beta Open", "BBB"}}) {
        SCOPED_TRACE(name);
        ClickTile(name);
        ASSERT_TRUE(Shown(EventFrm));
        EXPECT_EQ(AppObj->EName, name);
        EXPECT_EQ(AppObj->Association, association);
        EXPECT_EQ(AppObj->ProducerID, 6);
        EXPECT_EQ(AppObj->Event, 1);
        // wEvents was reopened on that one event.
        EXPECT_EQ(DoruMod->wEvents.RecordCount(), 1);
        EXPECT_EQ(DoruMod->wEvents.FieldByName("Association").AsString(), association);
        ReturnToMain(EventFrm);
    }
}

TEST_F(TileClick, AVanishedEventLeavesTheMainScreenAndTheOtherTilesStillWork) {
    SignInAndShow(kDemoEmail);
    // The row is deleted after the main screen has built its tiles, so the tile is still there to
    // click while its event is gone. Deleted any earlier, the event would have no tile and
    // ClickTile would stop the check.
    fx->Execute("delete from wEvents where ProducerID = 3 and Association = 'HDS' and Event = 2");
    ClickTile("Dressage Clinic Day");
    EXPECT_TRUE(MainFrm->isVisible());
    EXPECT_FALSE(Shown(EventFrm));
    EXPECT_FALSE(Shown(PayWatchFrm));

    // The failed selection must not get in the way of the next one.
    ClickTile(kFreeEvent);
    EXPECT_TRUE(Shown(EventFrm));
    EXPECT_EQ(AppObj->EName, kFreeEvent);
}

// --- favourites ---------------------------------------------------------------------------------

using Favourites = HandOffFixture;

TEST_F(Favourites, TabListsTheAccountsFavouritesEarliestFirstAndReloadsOnEveryClick) {
    // Customer 2's favourite must stay out of demo@'s list; demo@ is customer 1.
    AddFavorite(2, 1, "TBRA", 3);  // another account's
    SignInAndShow(kDemoEmail);
    EXPECT_EQ(MainFrm->FavControlsGrid->rowCount(), 0);  // loaded only by the click
    ClickFavoritesTab();
    const std::vector<std::string> expected = {"Prairie Cup Tournament", kFreeEvent, kBoughtPass};
    EXPECT_EQ(FavoriteNames(), expected);
    // The date column is left out of the exact comparison; the order is checked through the names,
    // and this cell just has to be filled.
    EXPECT_FALSE(MainFrm->FavControlsGrid->item(0, 0)->text().isEmpty());

    // A favourite added meanwhile shows at the next click, not at the next showing.
    AddFavorite(1, 1, "TBRA", 2);
    MainFrm->Hide();
    MainFrm->Show();
    // Hiding and showing the screen must not read the list again for the same account, although
    // the new row is already in the database.
    EXPECT_EQ(FavoriteNames(), expected);
    ClickFavoritesTab();
    EXPECT_EQ(FavoriteNames(), (std::vector<std::string>{"Prairie Cup Tournament", kFreeEvent,
                                                         kBoughtPass, kUnboughtPass}));
}

TEST_F(Favourites, WithoutConnectionTheListKeepsWhatItShowed) {
    SignInAndShow(kDemoEmail);
    ClickFavoritesTab();
    ASSERT_EQ(MainFrm->FavControlsGrid->rowCount(), 3);
    // The flag goes down after the first load and the fourth favourite is added behind it. The
    // next click must leave three rows: four would mean it read without a connection, none that it
    // cleared the list first.
    DoruMod->CVConnected = false;
    AddFavorite(1, 1, "TBRA", 2);
    ClickFavoritesTab();
    EXPECT_EQ(MainFrm->FavControlsGrid->rowCount(), 3);
}

// A reconnection after a database error closes the list's rows: a click reads them again and
// opens the event clicked.
TEST_F(Favourites, AfterAReconnectionAClickedFavouriteStillOpens) {
    SignInAndShow(kDemoEmail);
    ClickFavoritesTab();
    ASSERT_EQ(MainFrm->FavControlsGrid->rowCount(), 3);
    // The name is taken from the grid before the connection is closed.
    const std::string name = FavoriteNames()[0];
    DoruMod->Corvella.Close();  // as the reconnection after a database error does
    DoruMod->Corvella.Open();
    // Makes sure the test is in the state it is about: the dataset is closed while the grid still
    // shows its rows, so ClickFavorite can find a row that has no open record behind it.
    ASSERT_FALSE(DoruMod->wFavorites.Active());
    ClickFavorite(name);
    EXPECT_EQ(AppObj->EName, name);
    EXPECT_FALSE(MainFrm->isVisible());
}

TEST_F(Favourites, AFavouriteThatChargesPassesTheSameGate) {
    // demo@'s own three favourites include no event that would need a purchase, so one is added.
    AddFavorite(1, 1, "TBRA", 2);
    const std::vector<GateCase> cases = {
        {kFreeEvent, false},
        {kBoughtPass, false},
        {kUnboughtPass, true},
    };
    SignInAndShow(kDemoEmail);
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.event);
        AppObj->Path = "Elsewhere";
        // The list is loaded by the click on its tab, so the tab is clicked in each turn before a
        // favourite is looked for.
        ClickFavoritesTab();
        ClickFavorite(c.event);
        EXPECT_EQ(AppObj->EName, c.event);
        EXPECT_EQ(AppObj->Path, "MainFrm");
        EXPECT_FALSE(MainFrm->isVisible());
        EXPECT_EQ(Shown(PayWatchFrm), c.payWatchScreen);
        EXPECT_EQ(Shown(EventFrm), !c.payWatchScreen);
        ReturnToMain(c.payWatchScreen ? static_cast<platform::ui::Form*>(PayWatchFrm) : EventFrm);
    }
}

// --- log-off ------------------------------------------------------------------------------------

using LogOff = HandOffFixture;

TEST_F(LogOff, ReturnsToSignInForgetsTheAccountAndLeavesTheSettingsFile) {
    // Set before the sign-in, because the settings file that is compared at the end is written
    // there.
    AppObj->StayLoggedIn = true;
    SignInAndShow(kDemoEmail);  // writes the settings file
    const std::string settingsFile = platform::os::DocumentsFolder() + "/Tavrolan.INI";
    const std::string settingsBefore = FileText(settingsFile);
    // FileText gives an empty string for a missing file too. Without this check the comparison at
    // the end could pass with no file at all.
    ASSERT_FALSE(settingsBefore.empty());
    // What the account's screens would have left behind.
    AppObj->Use_Location = true;
    // Each field filled from here to dbState is expected to be empty, zero or false after the
    // log-off. A field of this kind that is added to AppObj belongs in both places.
    AppObj->ECity = "Amarillo";
    AppObj->EState = "TX";
    AppObj->Use_Category = true;
    AppObj->ECategory = "Equine";
    AppObj->EType = "Barrel Racing";
    AppObj->Use_Association = true;
    AppObj->EAssociation = "TBRA";
    AppObj->Producer = true;
    AppObj->Invoice = 2;
    AppObj->TeamID = 1;
    AppObj->TName = "Comets";
    AppObj->MyEvent = 1;
    AppObj->dbState = "Edit";
    // Ticked so that the unticked box after the log-off is the log-off's doing.
    LogonFrm->StayLoggedinCk->setChecked(true);
    ClickFavoritesTab();
    // The grid must hold rows now, or finding it empty later would prove nothing.
    ASSERT_GT(MainFrm->FavControlsGrid->rowCount(), 0);
    ClickTile(kFreeEvent);  // loads producer and block
    ReturnToMain(EventFrm);

    OpenMenu();
    // Overwrites the Path that the tile click set, so the "MainFrm" expected below can only come
    // from the log-off.
    AppObj->Path = "Elsewhere";
    Click(MainFrm->LogOffBtn);

    EXPECT_FALSE(MainFrm->isVisible());
    EXPECT_TRUE(Shown(LogonFrm));
    EXPECT_FALSE(LogonFrm->StayLoggedinCk->isChecked());
    EXPECT_EQ(AppObj->Path, "MainFrm");
    EXPECT_FALSE(AppObj->LoggedIn);
    EXPECT_FALSE(AppObj->StayLoggedIn);
    // The identifiers go back to -1, whereas Invoice, TeamID and MyEvent below go back to 0. The
    // two Loaded values had been set by the tile click.
    EXPECT_EQ(AppObj->CustID, -1);
    EXPECT_EQ(AppObj->MyProducerID, -1);
    EXPECT_EQ(AppObj->ProducerIDLoaded, -1);
    EXPECT_EQ(AppObj->BlockLoaded, -1);
    // The list goes beyond what this test filled in: credentials, address and bank details must be
    // gone as well.
    for (const std::string* text :
         {&AppObj->Email,      &AppObj->UPassword,    &AppObj->Priv,
          &AppObj->RName,      &AppObj->Address,      &AppObj->Address2,
          &AppObj->City,       &AppObj->State,        &AppObj->Zip,
          &AppObj->Country,    &AppObj->Phone,        &AppObj->Bank_Name,
          &AppObj->Bank_Route, &AppObj->Account_Name, &AppObj->Account_Number,
          &AppObj->ECategory,  &AppObj->EType,        &AppObj->ECity,
          &AppObj->EState,     &AppObj->EAssociation, &AppObj->TName,
          &AppObj->dbState}) {
        EXPECT_EQ(*text, "");
    }
    for (const bool* flag : {&AppObj->Savings, &AppObj->Use_Category, &AppObj->Use_Location,
                             &AppObj->Use_Association, &AppObj->Producer}) {
        EXPECT_FALSE(*flag);
    }
    EXPECT_EQ(AppObj->Invoice, 0);
    EXPECT_EQ(AppObj->TeamID, 0);
    EXPECT_EQ(AppObj->MyEvent, 0);
    // Both sides of the list are dropped: the rows shown in the grid and the dataset behind them.
    EXPECT_EQ(MainFrm->FavControlsGrid->rowCount(), 0);
    EXPECT_FALSE(DoruMod->wNames.Active());
    EXPECT_FALSE(DoruMod->wFavorites.Active());
    // The next start may still sign in on its own.
    EXPECT_EQ(FileText(settingsFile), settingsBefore);
}

// Checks the clearing from the other side: whatever the log-off left in AppObj would become part
// of the account created next.
TEST_F(LogOff, ANewAccountAfterwardsCarriesNothingOfThePreviousOne) {
    SignInAndShow(kDemoEmail);
    AppObj->Invoice = 2;
    AppObj->TeamID = 1;
    AppObj->TName = "Comets";
    AppObj->MyEvent = 1;
    OpenMenu();
    Click(MainFrm->LogOffBtn);
    ASSERT_TRUE(Shown(LogonFrm));

    // Only name, e-mail and password are given. The other details must be empty because nobody
    // entered them, not because they are overwritten here.
    AppObj->RName = "Nora New";
    AppObj->Email = "nora@tavrolan.test";
    AppObj->UPassword = "fresh-pass-1";
    AppObj->NewAccount();
    // demo@ is customer 1, so a higher number shows that the account got one of its own, and also
    // rules out the -1 of a signed-off client.
    ASSERT_GT(AppObj->CustID, 1);
    for (const std::string* text :
         {&AppObj->Address, &AppObj->City, &AppObj->State, &AppObj->Zip, &AppObj->Country,
          &AppObj->Phone, &AppObj->Bank_Name, &AppObj->Bank_Route, &AppObj->Account_Name,
          &AppObj->Account_Number, &AppObj->TName}) {
        EXPECT_EQ(*text, "");
    }
    EXPECT_EQ(AppObj->Invoice, 0);
    EXPECT_EQ(AppObj->TeamID, 0);
    EXPECT_EQ(AppObj->MyEvent, 0);

    LogonFrm->Hide();
    MainFrm->Show();
    // Checked before and after the click: first that no rows of demo@ are left in the grid, then
    // that reading the list finds none for the new account.
    EXPECT_EQ(MainFrm->FavControlsGrid->rowCount(), 0);
    ClickFavoritesTab();
    EXPECT_EQ(MainFrm->FavControlsGrid->rowCount(), 0);
}

// The search text typed and the Favorites tab left selected by one account: the next account
// starts from its own profile and sees its own favourites straight away.
TEST_F(LogOff, TheNextAccountSeesItsOwnSearchAndFavourites) {
    // The CustID of coach@, under which the favourite is stored.
    constexpr int kCoach = 4;
    AddFavorite(kCoach, 1, "TBRA", 1);
    SignInAndShow(kDemoEmail);
    MainFrm->EventLookupFld->setText("spring");
    MainFrm->EventLookupBtnClick();
    ClickFavoritesTab();
    // The test depends on this tab still being selected at log-off; it is what makes the next
    // showing load the list.
    ASSERT_EQ(MainFrm->EventsControl->currentWidget(), MainFrm->FavoritesTab);
    OpenMenu();
    Click(MainFrm->LogOffBtn);
    ASSERT_TRUE(Shown(LogonFrm));

    // SignInAndShow shows the main screen but does not hide the sign-in screen that the log-off
    // brought up.
    LogonFrm->Hide();
    SignInAndShow("coach@tavrolan.test");
    EXPECT_EQ(MainFrm->EventLookupFld->text().toStdString(), "");
    EXPECT_FALSE(EventImageBlocks.empty()) << "the coach's own profile finds events";
    // The drop-downs must not carry over a choice either. On failure the object name tells which
    // of the three did.
    for (QComboBox* combo : {MainFrm->ECategoryCombo, MainFrm->ETypeCombo, MainFrm->AssocCombo}) {
        EXPECT_EQ(combo->currentText().toStdString(), "") << combo->objectName().toStdString();
    }
    // The selected tab outlives the log-off; it is its contents that change hands. A first showing
    // with another tab selected leaves the grid empty until the click, but here the tab is already
    // open, so the showing has to load the coach's one favourite itself.
    EXPECT_EQ(MainFrm->EventsControl->currentWidget(), MainFrm->FavoritesTab);
    EXPECT_EQ(MainFrm->FavControlsGrid->rowCount(), 1)
        << "the coach's favourite, without a click on the tab";
}

// The registration screen keeps its drop-downs, comment and ticks between showings: after a
// log-off the next account sees none of the previous one's, and only its own names to choose.
TEST_F(LogOff, TheNextAccountsRegistrationShowsNothingOfThePreviousOne) {
    auto comboTexts = [](QComboBox* combo) {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i).toStdString());
        return texts;
    };
    // Counts the ticked rows at the top level of the tree. Rows without a check box hold no check
    // state and are passed over.
    auto ticked = [] {
        int count = 0;
        QTreeWidget* tree = RegistrationFrm->ClassesView;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree->topLevelItem(i);
            if (item->data(0, Qt::CheckStateRole).isValid() && item->checkState(0) == Qt::Checked)
                ++count;
        }
        return count;
    };
    // Takes the user's way to the screen, from tile to hub to registration, so the main screen
    // must be showing. The lambda needs no capture, because ClickTile is a static member and the
    // forms are globals. A failed ASSERT leaves the lambda alone.
    auto openRegistration = [] {
        ClickTile(kFreeEvent);
        ASSERT_TRUE(Shown(EventFrm));
        EventFrm->RegistrationBtnClick();
        ASSERT_TRUE(Shown(RegistrationFrm));
    };

    SignInAndShow(kDemoEmail);
    openRegistration();
    // Entering the drop-down fills it, so this has to come before findText, which gives -1 for a
    // name that is not in the list.
    RegistrationFrm->NamesComboEnter();
    RegistrationFrm->NamesCombo->setCurrentIndex(
        RegistrationFrm->NamesCombo->findText("Casey Demo"));
    RegistrationFrm->AnimalsComboEnter();
    RegistrationFrm->AnimalsCombo->setCurrentIndex(
        RegistrationFrm->AnimalsCombo->findText("Dusty"));
    RegistrationFrm->CommentEdit->setText("Stall near the gate");
    ASSERT_GT(RegistrationFrm->ClassesView->topLevelItemCount(), 0);
    RegistrationFrm->ClassesView->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Confirms that there is something to forget: a name chosen and one class ticked.
    ASSERT_EQ(RegistrationFrm->NamesCombo->currentText().toStdString(), "Casey Demo");
    ASSERT_EQ(ticked(), 1);
    ReturnToMain(RegistrationFrm);
    OpenMenu();
    Click(MainFrm->LogOffBtn);
    ASSERT_TRUE(Shown(LogonFrm));

    LogonFrm->Hide();
    SignInAndShow("guest@tavrolan.test");
    openRegistration();
    // -1 is Qt's index for a combo box with nothing selected.
    EXPECT_EQ(RegistrationFrm->NamesCombo->currentIndex(), -1);
    // Checked before the drop-down is entered, since entering refills it and would cover up names
    // left from demo@.
    EXPECT_TRUE(comboTexts(RegistrationFrm->NamesCombo).empty());
    EXPECT_TRUE(comboTexts(RegistrationFrm->AnimalsCombo).empty());
    EXPECT_EQ(RegistrationFrm->CommentEdit->text().toStdString(), "");
    EXPECT_EQ(ticked(), 0);
    RegistrationFrm->NamesComboEnter();
    // After entering, the list holds the guest's one name. The guest has no animals, so that list
    // stays empty below.
    EXPECT_EQ(comboTexts(RegistrationFrm->NamesCombo), std::vector<std::string>{"Gale Guest"});
    RegistrationFrm->AnimalsComboEnter();
    EXPECT_TRUE(comboTexts(RegistrationFrm->AnimalsCombo).empty());
}

// A registration screen destroyed before the log-off takes its forget step with it: the log-off
// never reaches into a screen that is gone.
TEST_F(LogOff, ARegistrationScreenDestroyedBeforeTheLogOffIsNotAskedToForget) {
    SignInAndShow(kDemoEmail);
    ClickTile(kFreeEvent);
    ASSERT_TRUE(Shown(EventFrm));
    EventFrm->RegistrationBtnClick();
    ASSERT_TRUE(Shown(RegistrationFrm));
    // Screens take their forget step through the kit's part of them.
    const void* destroyed = static_cast<const TForgetsTyping*>(RegistrationFrm);
    // The forget step is looked up by address, and the address of the TForgetsTyping part need not
    // equal that of the whole form; hence the cast before it becomes a plain pointer. After the
    // screen is destroyed the test uses the address just as a key and does not follow it.
    EXPECT_TRUE(ForgetsAtLogOff(destroyed));
    ReturnToMain(RegistrationFrm);
    DestroyForm(RegistrationFrm);
    EXPECT_FALSE(ForgetsAtLogOff(destroyed));
    OpenMenu();
    // The log-off has to run to its end and reach the sign-in screen with the registration screen
    // gone.
    Click(MainFrm->LogOffBtn);
    EXPECT_TRUE(Shown(LogonFrm));
}

}  // namespace
