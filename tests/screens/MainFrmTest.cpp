// The main screen on the demo database: the show step, Refresh and the profile panel, and the
// search-profile writes (each user change writes its own wNames column, nothing else does).

#include "client/core/TimingLog.h"
#include "client/shell/EventTiles.h"
#include "client/shell/MainFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

using coretest::kDemoEmail;
using coretest::kDemoPassword;
using logontest::Activate;
using logontest::Click;
using logontest::ClickCheckBox;

namespace {

// The order matters: Profile fills its row in this order, and tests read single columns by
// position, 1 for ECATEGORY, 4 for ECITY and 5 for ESTATE. A column added in the middle would
// shift those positions.
constexpr std::array<const char*, 8> kProfileColumns = {"USE_CATEGORY",    "ECATEGORY",   "ETYPE",
                                                        "USE_LOCATION",    "ECITY",       "ESTATE",
                                                        "USE_ASSOCIATION", "EASSOCIATION"};
using ProfileRow = std::array<std::string, 8>;

std::vector<std::string> Items(const QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
}

// The event names of the tiles, top to bottom.
std::vector<std::string> ListedNames() {
    // Reads the shared tile list that the screen rebuilds on a search, so the result is what the
    // last search left there.
    std::vector<std::string> names;
    for (const auto& tile : EventImageBlocks)
        names.push_back(tile->EventNameControl->text().toStdString());
    return names;
}

// Converted to int so that it can be compared with plain literals without mixing signed and
// unsigned values.
int TileCount() {
    return static_cast<int>(EventImageBlocks.size());
}

// Creates the main form without showing it, so that a test can sign in first. The profile helpers
// compare the stored columns before and after an action, which shows both that a change was
// written and that nothing else was.
class MainScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this, so TearDown has to replace it before the fixture object goes
        // away.
        SetTimingLogSink([this](const std::string& line) { timingLines.push_back(line); });
        fx = std::make_unique<coretest::DataModuleFixture>("mainfrm");
        DoruMod->CVConnected = true;
        platform::ui::CreateForm(MainFrm);
    }
    void TearDown() override {
        logontest::DestroyForm(MainFrm);
        fx.reset();
        SetTimingLogSink({});
    }

    // The sign-in comes before Show, because the show step already searches with the account's
    // data. Activate then makes the window the active one, which the tests that move the keyboard
    // focus depend on.
    void SignInAndShow(const std::string& email) {
        AppObj->Email = email;
        AppObj->UPassword = kDemoPassword;
        ASSERT_TRUE(AppObj->SignIn());
        MainFrm->Show();
        Activate(MainFrm);
    }

    // The account's profile columns as stored (read with the owner's login).
    ProfileRow Profile() const {
        // Opens a connection of its own for every reading, so the values come from the database
        // and not from what the screen or AppObj holds in memory. The row is found by
        // AppObj->CustID, so the account must be signed in.
        platform::db::Connection other(testsupport::OwnerParams(fx->db));
        other.Open();
        platform::db::Dataset q(other);
        q.SetSQL("select * from wNames where CustID = :CustID");
        q.ParamByName("CustID").SetInteger(AppObj->CustID);
        q.Open();
        ProfileRow row;
        for (size_t i = 0; i < row.size(); ++i) {
            auto field = q.FieldByName(kProfileColumns[i]);
            // Keeps a null apart from an empty text, so a column that goes from null to "" counts
            // as changed. The test that clears the city depends on the difference when it expects
            // "".
            row[i] = field.IsNull() ? "<null>" : field.AsString();
        }
        return row;
    }

    // Names of the columns that differ between two readings.
    static std::vector<std::string> Changed(const ProfileRow& before, const ProfileRow& after) {
        // Lists names in the order of kProfileColumns, and nothing when the readings agree. It
        // compares values, so a column written with the value it already held does not show up.
        std::vector<std::string> names;
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i]) names.push_back(kProfileColumns[i]);
        }
        return names;
    }

    // Runs an action and returns the profile columns it changed.
    template <class Action>
    std::vector<std::string> ChangedBy(Action action) {
        // The action has to finish its writes before it returns, since the second reading follows
        // at once.
        const ProfileRow before = Profile();
        action();
        return Changed(before, Profile());
    }

    static void FocusAway() { MainFrm->EventLookupFld->setFocus(Qt::TabFocusReason); }
    // Setting the focus on a control that already has it triggers nothing, so the focus is first
    // moved to the search field. That makes the enter handler run even when the same drop-down is
    // entered twice in a row.
    static void Enter(QWidget* control) {
        FocusAway();
        control->setFocus(Qt::TabFocusReason);
    }
    // The list must have been filled by entering the drop-down first. findText gives -1 for a text
    // that is missing, and that would clear the selection instead of choosing.
    static void ChooseItem(QComboBox* combo, const char* text) {
        combo->setCurrentIndex(combo->findText(text));
    }
    // The selected text is removed with Backspace before typing, because keyClicks sends nothing
    // for an empty text and the old value would stay. Return then finishes the edit, which is what
    // makes the screen take the value over.
    static void TypeAndFinish(QLineEdit* edit, const char* text) {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Released by TearDown after the form, which works on its data.
    std::unique_ptr<coretest::DataModuleFixture> fx;
    // The timing lines logged since SetUp, in order; the show step test looks at the last two.
    std::vector<std::string> timingLines;
};

TEST_F(MainScreen, ShowStepSearchesListsTheEventsAndRemembersTheScreen) {
    // Emptied first, so that the name found afterwards can only come from showing the form.
    AppObj->CurrentScreen.clear();
    SignInAndShow(kDemoEmail);
    EXPECT_EQ(AppObj->CurrentScreen, "MainFrm");
    EXPECT_EQ(MainFrm->width(), 800);
    EXPECT_EQ(MainFrm->height(), 600);
    EXPECT_FALSE(MainFrm->MasterPanel->isVisible());
    EXPECT_FALSE(MainFrm->Panel2->isVisible());
    EXPECT_TRUE(MainFrm->EventContainer->isVisible());
    const std::vector<std::string> names = ListedNames();
    // An ASSERT, because front() is used on the names and on the tiles right after it and needs at
    // least one entry.
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.front(), "Dressage Clinic Day");
    EXPECT_EQ(EventImageBlocks.front()->EventLocationControl->text().toStdString(),
              "Heartland Equestrian Center, 31 Equestrian Way, Topeka, KS");
    EXPECT_FALSE(EventImageBlocks.front()->EventDateControl->text().isEmpty());
    // Makes sure that the index size() - 2 is valid. The Begin and End lines must be the last two,
    // so nothing else may log between them or after the show step.
    ASSERT_GE(timingLines.size(), 2u);
    EXPECT_NE(timingLines[timingLines.size() - 2].find("TMainFrm.FormShow Begin"),
              std::string::npos);
    EXPECT_NE(timingLines.back().find("TMainFrm.FormShow End"), std::string::npos);
}

TEST_F(MainScreen, ProducerAccountsGetTheProducerSearch) {
    SignInAndShow("producer@tavrolan.test");
    const std::vector<std::string> names = ListedNames();
    // One more than the 9 events the demo account gets; the camera test event is among those the
    // producer search finds.
    EXPECT_EQ(names.size(), 10u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Arena Camera Test"), names.end());
}

TEST_F(MainScreen, ShowStepSetsTheProfileControlsWithoutWriting) {
    // Signs in step by step instead of through SignInAndShow, because the profile has to be read
    // between the sign-in, which sets CustID, and Show, whose writes would otherwise already be in
    // the first reading.
    AppObj->Email = "guest@tavrolan.test";
    AppObj->UPassword = kDemoPassword;
    ASSERT_TRUE(AppObj->SignIn());
    const ProfileRow stored = Profile();
    MainFrm->Show();
    EXPECT_TRUE(MainFrm->LocationCk->isChecked());
    EXPECT_EQ(MainFrm->CityEdit->text().toStdString(), "amarillo");
    EXPECT_TRUE(MainFrm->CityEdit->isEnabled());
    EXPECT_FALSE(MainFrm->CategoryCk->isChecked());
    // The category group is switched off in this profile, so its drop-down must stay disabled
    // while the city field of the active location group is open for input.
    EXPECT_FALSE(MainFrm->ECategoryCombo->isEnabled());
    EXPECT_EQ(MainFrm->ECategoryCombo->count(), 0);  // not preset with the stored values
    EXPECT_EQ(Profile(), stored);
    // The guest's profile filters by city, typed in lower case.
    EXPECT_EQ(TileCount(), 3);
}

TEST_F(MainScreen, RefreshSearchesWithTheTextAndHidesTheProfilePanel) {
    SignInAndShow(kDemoEmail);
    // The profile panel and the tiles take turns: opening one hides the other. Both are checked
    // after each click, so a state with both or neither showing would fail.
    Click(MainFrm->ProfileButton);
    EXPECT_TRUE(MainFrm->Panel2->isVisible());
    EXPECT_FALSE(MainFrm->EventContainer->isVisible());
    Click(MainFrm->SearchHideButton);  // Hide toggles back
    EXPECT_FALSE(MainFrm->Panel2->isVisible());
    EXPECT_TRUE(MainFrm->EventContainer->isVisible());

    Click(MainFrm->ProfileButton);
    MainFrm->EventLookupFld->setText("CUP");
    Click(MainFrm->EventLookupBtn);
    EXPECT_FALSE(MainFrm->Panel2->isVisible());
    EXPECT_TRUE(MainFrm->EventContainer->isVisible());
    // The text in capitals finds a name written as "Cup", so the search ignores case and matches a
    // part of the name.
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Prairie Cup Tournament"});
}

// A search that finds nothing says so in one line of plain text where the tiles would be.
TEST_F(MainScreen, ASearchThatFindsNothingSaysSoInOneLine) {
    SignInAndShow(kDemoEmail);
    auto* note = MainFrm->findChild<QLabel*>("NoEventsNote");
    ASSERT_NE(note, nullptr);
    // isVisibleTo asks whether the note would show if the form did, so it checks the note's own
    // state and that of the parents between, whatever the state of the window.
    EXPECT_FALSE(note->isVisibleTo(MainFrm));

    MainFrm->EventLookupFld->setText("NO SUCH EVENT ANYWHERE");
    Click(MainFrm->EventLookupBtn);
    EXPECT_TRUE(ListedNames().empty());
    EXPECT_TRUE(note->isVisibleTo(MainFrm));
    EXPECT_EQ(note->text(), "No events found.");
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_FALSE(note->wordWrap());
    // The note and the container may have different parents, so both rectangles are brought into
    // the form's coordinates before they are compared.
    const QRect place(MainFrm->EventContainer->mapTo(MainFrm, QPoint(0, 0)),
                      MainFrm->EventContainer->size());
    EXPECT_TRUE(place.contains(QRect(note->mapTo(MainFrm, QPoint(0, 0)), note->size())));

    // A later search with a hit must take the note away again, not just add its tile.
    MainFrm->EventLookupFld->setText("CUP");
    Click(MainFrm->EventLookupBtn);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Prairie Cup Tournament"});
    EXPECT_FALSE(note->isVisibleTo(MainFrm));
}

TEST_F(MainScreen, EnterInTheSearchFieldSearchesAsRefreshDoes) {
    SignInAndShow(kDemoEmail);
    // The panel is opened first, so that the test also shows Return closing it, as the button
    // does.
    Click(MainFrm->ProfileButton);
    MainFrm->EventLookupFld->setFocus(Qt::TabFocusReason);
    MainFrm->EventLookupFld->setText("CUP");
    QTest::keyClick(MainFrm->EventLookupFld, Qt::Key_Return);
    EXPECT_FALSE(MainFrm->Panel2->isVisible());
    EXPECT_TRUE(MainFrm->EventContainer->isVisible());
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Prairie Cup Tournament"});
}

TEST_F(MainScreen, ProfileChangesDoNotSearchUntilRefresh) {
    SignInAndShow(kDemoEmail);
    Click(MainFrm->ProfileButton);
    ClickCheckBox(MainFrm->LocationCk);
    TypeAndFinish(MainFrm->StateEdit, "ks");
    // The state filter is ticked and filled in, yet the 9 tiles of the first search remain. After
    // Refresh 4 are left, which shows that the lower case "ks" took effect then and not earlier.
    EXPECT_EQ(TileCount(), 9);
    Click(MainFrm->EventLookupBtn);
    EXPECT_EQ(TileCount(), 4);
}

// Refresh takes no focus, so an edit still being typed in has not finished: its text must be taken
// over before the search, and written like any other change.
TEST_F(MainScreen, RefreshSearchesWithTheTextStillBeingTyped) {
    SignInAndShow(kDemoEmail);
    Click(MainFrm->ProfileButton);
    ClickCheckBox(MainFrm->LocationCk);
    MainFrm->StateEdit->setFocus(Qt::TabFocusReason);
    // Unlike TypeAndFinish, this sends no Return, so the edit is still open when Refresh is
    // clicked.
    QTest::keyClicks(MainFrm->StateEdit, "ks");
    // If the field had lost the focus, the edit would have finished on its own and the test would
    // no longer cover the case it is for.
    ASSERT_TRUE(MainFrm->StateEdit->hasFocus());
    Click(MainFrm->EventLookupBtn);
    EXPECT_EQ(TileCount(), 4);
    EXPECT_EQ(AppObj->EState, "ks");
    // Position 5 is ESTATE. The count above shows the search used the text; this shows that it
    // also reached the database.
    EXPECT_EQ(Profile()[5], "ks");
}

TEST_F(MainScreen, EachProfileChangeWritesItsOwnColumn) {
    SignInAndShow(kDemoEmail);
    Click(MainFrm->ProfileButton);
    using Columns = std::vector<std::string>;

    // The comparison is with the exact list of columns, so a handler that also saved its
    // neighbours with new values would fail here. AppObj is checked too, since the search reads
    // the profile from memory.
    EXPECT_EQ(ChangedBy([] { ClickCheckBox(MainFrm->LocationCk); }), Columns{"USE_LOCATION"});
    EXPECT_TRUE(AppObj->Use_Location);
    EXPECT_TRUE(MainFrm->CityEdit->isEnabled());
    EXPECT_EQ(ChangedBy([] { TypeAndFinish(MainFrm->CityEdit, "Topeka"); }), Columns{"ECITY"});
    EXPECT_EQ(AppObj->ECity, "Topeka");
    EXPECT_EQ(ChangedBy([] { TypeAndFinish(MainFrm->StateEdit, "KS"); }), Columns{"ESTATE"});
    // Leaving an edit unchanged writes nothing; clearing it writes the empty text.
    EXPECT_EQ(ChangedBy([] {
                  // Entering and leaving the city field without typing is a finished edit with the
                  // same text, and that must not count as a change.
                  MainFrm->CityEdit->setFocus(Qt::TabFocusReason);
                  FocusAway();
              }),
              Columns{});
    EXPECT_EQ(ChangedBy([] { TypeAndFinish(MainFrm->CityEdit, ""); }), Columns{"ECITY"});
    EXPECT_EQ(Profile()[4], "");
    EXPECT_EQ(AppObj->ECity, "");

    EXPECT_EQ(ChangedBy([] { ClickCheckBox(MainFrm->CategoryCk); }), Columns{"USE_CATEGORY"});
    EXPECT_TRUE(MainFrm->ECategoryCombo->isEnabled());
    // The types depend on the category, so ticking the group opens the category drop-down alone.
    EXPECT_FALSE(MainFrm->ETypeCombo->isEnabled());  // until a category is chosen

    // Entering a drop-down refills it and writes nothing; nothing is selected afterwards.
    EXPECT_EQ(ChangedBy([] { Enter(MainFrm->ECategoryCombo); }), Columns{});
    EXPECT_EQ(Items(MainFrm->ECategoryCombo),
              (std::vector<std::string>{"Equine", "Personal", "Team Sports"}));
    // The refill must not leave the first item selected, as that would look like a choice by the
    // user and would be written.
    EXPECT_EQ(MainFrm->ECategoryCombo->currentIndex(), -1);
    EXPECT_EQ(ChangedBy([] { ChooseItem(MainFrm->ECategoryCombo, "Team Sports"); }),
              Columns{"ECATEGORY"});
    EXPECT_TRUE(MainFrm->ETypeCombo->isEnabled());

    EXPECT_EQ(ChangedBy([] { Enter(MainFrm->ETypeCombo); }), Columns{});
    // These are the types of "Team Sports", the category chosen just before, not of the whole
    // database.
    EXPECT_EQ(Items(MainFrm->ETypeCombo), (std::vector<std::string>{"Baseball", "Soccer"}));
    EXPECT_EQ(MainFrm->ETypeCombo->currentIndex(), -1);
    EXPECT_EQ(ChangedBy([] { ChooseItem(MainFrm->ETypeCombo, "Soccer"); }), Columns{"ETYPE"});
    EXPECT_EQ(AppObj->EType, "Soccer");

    // Entering again empties the selection but keeps the chosen value.
    EXPECT_EQ(ChangedBy([] { Enter(MainFrm->ECategoryCombo); }), Columns{});
    EXPECT_EQ(MainFrm->ECategoryCombo->currentIndex(), -1);
    EXPECT_EQ(AppObj->ECategory, "Team Sports");

    // Clearing a selection changes the profile in memory only.
    ChooseItem(MainFrm->ECategoryCombo, "Equine");
    // "Equine" was chosen outside ChangedBy, so its write is already in the first reading and just
    // the clearing is measured. Afterwards memory holds "" while position 1, ECATEGORY, still
    // holds "Equine".
    EXPECT_EQ(ChangedBy([] { MainFrm->ECategoryCombo->setCurrentIndex(-1); }), Columns{});
    EXPECT_EQ(AppObj->ECategory, "");
    EXPECT_EQ(Profile()[1], "Equine");

    // Unticking the category group disables the type drop-down again.
    EXPECT_EQ(ChangedBy([] { ClickCheckBox(MainFrm->CategoryCk); }), Columns{"USE_CATEGORY"});
    EXPECT_FALSE(MainFrm->ECategoryCombo->isEnabled());
    // The type drop-down follows the category group as a whole, not only the chosen category.
    EXPECT_FALSE(MainFrm->ETypeCombo->isEnabled());
}

TEST_F(MainScreen, HiddenAssociationGroupStillWritesAndFilters) {
    SignInAndShow(kDemoEmail);
    EXPECT_FALSE(MainFrm->AssociationPanel->isVisibleTo(MainFrm));
    using Columns = std::vector<std::string>;
    // The group is hidden, so it cannot be clicked or given the focus. The test sets the check box
    // by code and calls the enter handler itself, which runs the same handlers as a visible group
    // would.
    EXPECT_EQ(ChangedBy([] { MainFrm->AssociationCk->setChecked(true); }),
              Columns{"USE_ASSOCIATION"});
    EXPECT_TRUE(MainFrm->AssocCombo->isEnabled());
    EXPECT_EQ(ChangedBy([] { MainFrm->AssocComboEnter(); }), Columns{});
    EXPECT_EQ(Items(MainFrm->AssocCombo), (std::vector<std::string>{"HDS", "PYSL", "TBRA"}));
    EXPECT_EQ(ChangedBy([] { ChooseItem(MainFrm->AssocCombo, "HDS"); }), Columns{"EASSOCIATION"});
    Click(MainFrm->EventLookupBtn);
    // The demo account's 9 events shrink to the two of HDS, so the filter works although the user
    // cannot see its controls.
    EXPECT_EQ(ListedNames(),
              (std::vector<std::string>{"Dressage Clinic Day", "Heartland Dressage Open"}));
}

}  // namespace
