// Teams and rosters on a real service database: a new team with its sport, the roster of a saved
// team only, roster rows with the account and the team, refused roster values, and the deletion
// of the account's own team.

#include "client/core/ScreenNames.h"
#include "client/core/TimingLog.h"
#include "client/screens/Navigator.h"
#include "client/screens/account/DelMyTeamFrmU.h"
#include "client/screens/account/MyTeamFrmU.h"
#include "client/screens/account/RostersFrmU.h"
#include "client/screens/account/TeamsFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/BindNavigator.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/LayoutGrid.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>

using logontest::DestroyForm;
using platform::ui::NavButton;

namespace {

constexpr int kCoach = 4;  // owns team 1, "Dodge City Comets" (Soccer), with two players

bool Shown(const platform::ui::Form* form) {
    return form != nullptr && form->isVisible();
}

// Selecting first makes the keys replace the old text. With an empty text no key is sent, so the
// field keeps what it had.
void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QString Title(platform::ui::Form* form) {
    return form->findChild<QLabel*>("ENameFld")->text();
}

// All tests of the suite share one data module and database, while each test signs in to an
// account of its own, so its rows can be counted by CUSTID without seeing those of other tests.
class TeamScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetTimingLogSink([](const std::string&) {});
        fx = std::make_unique<coretest::DataModuleFixture>("teams");
    }
    // The data module goes first, so that what it logs while closing still meets the empty sink.
    static void TearDownTestSuite() {
        fx.reset();
        SetTimingLogSink({});
    }

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The recorder is shared by the suite, so texts from an earlier test would still be in it.
        fx->dialogs->Clear();
        DoruMod->CVConnected = true;
        // The counter is static because GoogleTest builds a new fixture object for each test: the
        // first test gets account 801, the second 802.
        custID_ = 800 + ++lastAccount_;
        fx->AddAccount(custID_, "t" + Account() + "@tavrolan.test", "Tess Team");
        coretest::SignInAs("t" + Account() + "@tavrolan.test", coretest::kDemoPassword);
        AppObj->Path = screen_names::kMainFrm;
        AppObj->TeamID = 0;
    }

    // Screens opened from others go first: the delete and roster screens before the team editor,
    // the editor before the list.
    void TearDown() override {
        DestroyForm(DelMyTeamFrm);
        DestroyForm(RostersFrm);
        DestroyForm(MyTeamFrm);
        DestroyForm(TeamsFrm);
        DestroyForm(MainFrm);
        DestroyForm(LogonFrm);
        QLocale::setDefault(QLocale::system());
    }

    std::string Account() const { return std::to_string(custID_); }
    int Rows(const std::string& sql) const { return fx->CountRows(sql); }

    // A click on a disabled button does nothing in Qt, so a button state that lags behind the
    // dataset would lose the press without an error.
    static void Press(platform::ui::TBindNavigator* navigator, NavButton button) {
        platform::ui::Application::ProcessMessages();  // the buttons follow the dataset
        navigator->Button(button)->click();
    }

    // A new team through the list's Insert and the editor's Save.
    static void MakeTeam(const QString& name, const QString& sport) {
        // Starts and ends at the team list, which the callers rely on when they click a row next.
        // An ASSERT here leaves only this helper, not the calling test.
        ShowScreen(screen_names::kTeamsFrm);
        Press(TeamsFrm->BindNavigator1, NavButton::Insert);
        ASSERT_TRUE(Shown(MyTeamFrm));
        Type(MyTeamFrm->TNameFld, name);
        Type(MyTeamFrm->CoachFld, "Coach " + name);
        // Called directly, as entering the box would do, before the sport is looked up; an unknown
        // sport gives index -1 and clears the choice.
        MyTeamFrm->SportComboEnter();
        MyTeamFrm->SportCombo->setCurrentIndex(MyTeamFrm->SportCombo->findText(sport));
        MyTeamFrm->SaveBtn->click();
        ASSERT_TRUE(Shown(TeamsFrm));
    }

    static std::unique_ptr<coretest::DataModuleFixture> fx;
    static int lastAccount_;
    int custID_ = 0;
};

std::unique_ptr<coretest::DataModuleFixture> TeamScreens::fx;
int TeamScreens::lastAccount_ = 0;

TEST_F(TeamScreens, ANewTeamIsStoredWithTheAccountAndItsSportAndListedByName) {
    ShowScreen(screen_names::kTeamsFrm);
    EXPECT_FALSE(TeamsFrm->TeamsGrid->isVisible()) << "no teams: no list area";
    EXPECT_TRUE(TeamsFrm->BindNavigator1->Button(NavButton::Insert)->isVisible());

    Press(TeamsFrm->BindNavigator1, NavButton::Insert);
    ASSERT_TRUE(Shown(MyTeamFrm));
    EXPECT_EQ(AppObj->dbState, "") << "consumed by the editor";
    EXPECT_FALSE(MyTeamFrm->DeleteBtn->isVisible());
    EXPECT_FALSE(MyTeamFrm->RosterBtn->isEnabled()) << "an unsaved team has no roster";
    // A click on the disabled button would never reach the handler, so the handler is called
    // directly to show that it refuses an unsaved team by itself.
    MyTeamFrm->RosterBtnClick();
    EXPECT_TRUE(Shown(MyTeamFrm));
    EXPECT_FALSE(Shown(RostersFrm));
    // Save stores the new team with only its name: one of the three counted below, the first of
    // the list by name.
    Type(MyTeamFrm->TNameFld, "Aardvarks");
    MyTeamFrm->SaveBtn->click();
    ASSERT_TRUE(Shown(TeamsFrm));

    // Entered out of name order, so that the rows prove the sorting: Aardvarks is row 0, Alpha
    // Aces row 1 and Zulu Zebras row 2.
    MakeTeam("Zulu Zebras", "Soccer");
    MakeTeam("Alpha Aces", "Baseball");
    EXPECT_EQ(Rows("select * from wTeams where CUSTID = " + Account() +
                   " and TNAME = 'Alpha Aces' and "
                   "TSPORT = 'Baseball' and COACH = 'Coach Alpha Aces'"),
              1);
    EXPECT_EQ(Rows("select * from wTeams where CUSTID = " + Account()), 3);
    ASSERT_TRUE(TeamsFrm->TeamsGrid->isVisible());
    EXPECT_EQ(TeamsFrm->TeamsGrid->Panel(1)->findChild<QLabel*>("TNameLabel")->text(),
              "Alpha Aces");
    EXPECT_EQ(TeamsFrm->TeamsGrid->Panel(2)->findChild<QLabel*>("CoachLabel")->text(),
              "Coach Zulu Zebras");

    // Opened again: its sport is shown chosen; Back stores nothing of a change.
    TeamsFrm->TeamsGrid->ClickRow(1);
    ASSERT_TRUE(Shown(MyTeamFrm));
    EXPECT_EQ(Title(MyTeamFrm), "Alpha Aces");
    EXPECT_EQ(MyTeamFrm->SportCombo->currentText(), "Baseball");
    EXPECT_TRUE(MyTeamFrm->DeleteBtn->isVisible());
    EXPECT_TRUE(MyTeamFrm->RosterBtn->isEnabled());
    Type(MyTeamFrm->CityFld, "Nowhere");
    MyTeamFrm->BackBtn->click();
    ASSERT_TRUE(Shown(TeamsFrm));
    EXPECT_EQ(Rows("select * from wTeams where TCITY = 'Nowhere'"), 0);

    // The hidden class chooser offers the classes of the chosen sport.
    TeamsFrm->TeamsGrid->ClickRow(2);
    // Row 2 is Zulu Zebras, stored with Soccer, so entering the class box must put Soccer into
    // TApp and offer three classes.
    MyTeamFrm->ClassComboEnter();
    EXPECT_EQ(AppObj->TApp, "Soccer");
    EXPECT_EQ(MyTeamFrm->ClassCombo->count(), 3);
    EXPECT_FALSE(MyTeamFrm->ClassCombo->isVisible());
    EXPECT_TRUE(fx->dialogs->Texts().empty());
}

TEST_F(TeamScreens, ATeamWithoutANameIsRefusedWithAMessage) {
    ShowScreen(screen_names::kTeamsFrm);
    // Counts the teams of all accounts, so a row stored under a wrong account would be noticed
    // too.
    const int before = Rows("select * from wTeams");
    Press(TeamsFrm->BindNavigator1, NavButton::Insert);
    ASSERT_TRUE(Shown(MyTeamFrm));
    // An empty name and one of blanks alone must be refused alike. For the empty case the new
    // editor's field is left untouched, since no key is typed.
    for (const QString& name : {QString(), QString("   ")}) {
        fx->dialogs->Clear();
        Type(MyTeamFrm->TNameFld, name);
        MyTeamFrm->SaveBtn->click();
        EXPECT_EQ(fx->dialogs->LastText(), "Enter the team's name.");
        EXPECT_TRUE(Shown(MyTeamFrm)) << "the editor stays for correction";
        EXPECT_EQ(Rows("select * from wTeams"), before);
    }
    // The same editor is still inserting: a refused save must leave it able to store the corrected
    // name.
    Type(MyTeamFrm->TNameFld, "Delta Dogs");
    MyTeamFrm->SaveBtn->click();
    ASSERT_TRUE(Shown(TeamsFrm));
    EXPECT_EQ(Rows("select * from wTeams where TNAME = 'Delta Dogs' and CUSTID = " + Account()), 1);
}

TEST_F(TeamScreens, RosterRowsCarryTheAccountAndTheTeamAndRefusedValuesPostNothing) {
    MakeTeam("Bravo Bats", "Baseball");
    TeamsFrm->TeamsGrid->ClickRow(0);
    // Opening the editor from the list puts the team's number into AppObj. Team 1 belongs to
    // kCoach, so a new team must be above 1.
    const int team = AppObj->TeamID;
    ASSERT_GT(team, 1);
    MyTeamFrm->RosterBtn->click();
    ASSERT_TRUE(Shown(RostersFrm));
    EXPECT_EQ(Title(RostersFrm), "Bravo Bats Roster");
    platform::ui::TDbGrid* grid = RostersFrm->wRostersGrid;
    // A hidden column still exists in the grid, so ColumnOf finds it. The user cannot fill these;
    // the count below shows that the program writes CUSTID and TEAMID itself.
    for (const char* hidden : {"REC", "TCLASS", "RANK", "CUSTID", "TEAMID"})
        EXPECT_TRUE(grid->isColumnHidden(grid->ColumnOf(hidden))) << hidden;

    const int player = grid->ColumnOf("PLAYER");
    // Zoe is entered before Abe, so the order after reopening can only come from sorting by name.
    for (const char* name : {"Zoe Pitcher", "Abe Catcher"}) {
        Press(RostersFrm->BindNavigator1, NavButton::Insert);
        const int row = DoruMod->wRosters.RecNo();
        ASSERT_TRUE(grid->SetCellText(row, player, name));
        ASSERT_TRUE(grid->SetCellText(row, grid->ColumnOf("DOB"), "2014-05-17"));
        ASSERT_TRUE(grid->SetCellText(row, grid->ColumnOf("BO"), "4"));
        Press(RostersFrm->BindNavigator1, NavButton::Post);
    }
    EXPECT_EQ(Rows("select * from wRosters where CUSTID = " + Account() +
                   " and TEAMID = " + std::to_string(team) + " and DOB = '2014-05-17' and BO = 4"),
              2);

    // Refused values: nothing is written and the message says why, in the user's words.
    struct Case {
        const char* column;
        std::string text;
        const char* message;
    };
    // Some values miss only just: February has no 31st day, 61 characters exceed 60 by one, and
    // Shortstop!! has 11 characters where 10 are allowed.
    const Case cases[] = {
        {"DOB", "2015-02-31",
         "DOB: '2015-02-31' is not a date. Enter it as MM/DD/YYYY, for example 12/31/2010."},
        {"ADDED", "yesterday",
         "ADDED: 'yesterday' is not a date. Enter it as MM/DD/YYYY, for example 12/31/2010."},
        {"BO", "first", "BO: 'first' is not allowed. Enter a whole number of 0 or more."},
        {"BO", "-5", "BO: '-5' is not allowed. Enter a whole number of 0 or more."},
        {"PLAYER", std::string(61, 'x'),
         "PLAYER: the text is too long. Enter at most 60 characters."},
        {"POS", "Shortstop!!", "POS: the text is too long. Enter at most 10 characters."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        fx->dialogs->Clear();
        Press(RostersFrm->BindNavigator1, NavButton::Insert);
        EXPECT_FALSE(grid->SetCellText(DoruMod->wRosters.RecNo(), grid->ColumnOf(c.column),
                                       QString::fromStdString(c.text)));
        platform::ui::Application::ProcessMessages();
        EXPECT_EQ(fx->dialogs->Texts(), std::vector<std::string>{c.message});
        // Cancel drops the inserted row, so the next case starts with a fresh one and the count
        // below stays at two.
        Press(RostersFrm->BindNavigator1, NavButton::Cancel);
    }
    EXPECT_EQ(Rows("select * from wRosters where TEAMID = " + std::to_string(team)), 2);

    // Reopened, the roster lists its players by name.
    RostersFrm->BackBtn->click();
    ASSERT_TRUE(Shown(MyTeamFrm));
    MyTeamFrm->RosterBtn->click();
    ASSERT_EQ(DoruMod->wRosters.RecordCount(), 2);
    EXPECT_EQ(platform::ui::CellText(DoruMod->wRosters, 0, "PLAYER"), "Abe Catcher");
}

TEST_F(TeamScreens, DeletingATeamRemovesOnlyTheAccountsTeamWithItsRoster) {
    MakeTeam("Charlie Colts", "Soccer");
    TeamsFrm->TeamsGrid->ClickRow(0);
    const int team = AppObj->TeamID;
    // Written straight into the table with the same account and team, so that the deletion has a
    // roster row to take along.
    fx->Execute("insert into wRosters (CUSTID, TEAMID, PLAYER) values (" + Account() + ", " +
                std::to_string(team) + ", 'Left Behind')");

    MyTeamFrm->DeleteBtn->click();
    ASSERT_TRUE(Shown(DelMyTeamFrm));
    EXPECT_EQ(DelMyTeamFrm->Caption(), "Delete Team");
    EXPECT_EQ(DelMyTeamFrm->Header->text(), "Charlie Colts");
    EXPECT_EQ(DelMyTeamFrm->Label1->text(), "Delete this team?");
    DelMyTeamFrm->BackBtn->click();  // changes nothing
    ASSERT_TRUE(Shown(MyTeamFrm));
    EXPECT_EQ(Rows("select * from wTeams where TEAMID = " + std::to_string(team)), 1);

    MyTeamFrm->DeleteBtn->click();
    DelMyTeamFrm->YesBtn->click();
    ASSERT_TRUE(Shown(TeamsFrm));
    EXPECT_FALSE(TeamsFrm->TeamsGrid->isVisible());
    EXPECT_EQ(Rows("select * from wTeams where TEAMID = " + std::to_string(team)), 0);
    EXPECT_EQ(Rows("select * from wRosters where TEAMID = " + std::to_string(team)), 0);

    // The same delete for another account's team number touches nothing.
    AppObj->TeamID = 1;
    // The account's own list does not hold team 1, so the screen is opened directly. Yes must
    // match on the account as well as the team number, or the team of kCoach would be lost.
    ShowScreen(screen_names::kDelMyTeamFrm);
    DelMyTeamFrm->YesBtn->click();
    EXPECT_EQ(Rows("select * from wTeams where TEAMID = 1 and CUSTID = " + std::to_string(kCoach)),
              1);
}

}  // namespace
