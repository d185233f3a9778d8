// The who-is-coming, draw, drag and standings screens on the demo data: choosers, the selection
// check, the lists, the views shown by the event's modes, and Auto Refresh.

#include "client/screens/event/ComingFrmU.h"
#include "client/screens/event/DragFrmU.h"
#include "client/screens/event/DrawFrmU.h"
#include "client/screens/event/StandingsFrmU.h"
#include "client/screens/kit/DatasetGrid.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/FormTesting.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

using clienttest::DestroyForm;

// The texts are taken as they stand, leading blanks included, since the blanks are part of the
// expected lines.
Lines ListTexts(const QListWidget* list) {
    Lines out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

Lines ComboTexts(const QComboBox* combo) {
    Lines out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
    return out;
}

// The chooser's Enter handler has to run first, as it fills the items. A text that is not there
// gives index -1, which clears the choice and fails the ASSERT. That ASSERT leaves only this
// helper: the calling test goes on with the failure recorded.
void Choose(QComboBox* combo, const std::string& text) {
    combo->setCurrentIndex(combo->findText(QString::fromStdString(text)));
    ASSERT_GE(combo->currentIndex(), 0) << text;
}

// One fixture serves the whole suite, and each test creates just the forms it needs. CVConnected
// is set once for the suite and not per test, so a test that turned it off would have to turn it
// on again.
class RoundScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fx = new coretest::DataModuleFixture("roundscreens");
        DoruMod->CVConnected = true;
    }
    static void TearDownTestSuite() {
        delete fx;
        fx = nullptr;
    }
    // The dialog log starts empty, so a test can compare the whole of Texts(). The event is opened
    // before any form exists, because the forms read it when they are shown.
    void SetUp() override {
        fx->dialogs->Clear();
        OpenEvent(1, "TBRA", 1);
    }
    // All four forms are passed on although a test creates one or two, so DestroyForm is relied on
    // to accept a form that was not created.
    void TearDown() override {
        DestroyForm(ComingFrm);
        DestroyForm(DrawFrm);
        DestroyForm(DragFrm);
        DestroyForm(StandingsFrm);
    }
    // Sets the event's key and then lets GetEvent load the rest, so a test that overrides a loaded
    // flag must do it after this call. EClass and ERound are not set here and may still hold what
    // an earlier test left.
    static void OpenEvent(int producer, const std::string& association, int event) {
        AppObj->ProducerID = producer;
        AppObj->Association = association;
        AppObj->Event = event;
        ASSERT_TRUE(AppObj->GetEvent());
    }

    static coretest::DataModuleFixture* fx;
};

coretest::DataModuleFixture* RoundScreensTest::fx = nullptr;

TEST_F(RoundScreensTest, WhosComingListsTheEventsRaceEntrants) {
    platform::ui::CreateForm(ComingFrm);
    ComingFrm->Show();
    EXPECT_EQ(ListTexts(ComingFrm->WhosComingList),
              (Lines{"  Casey Demo  Amarillo", "  Dana Demo  Amarillo"}));
    // The list is read when the form is shown, so after a change of event it takes a Hide and a
    // Show to see the new entrants. An event without any shows one message line, not an empty
    // list.
    ComingFrm->Hide();
    OpenEvent(3, "HDS", 2);
    ComingFrm->Show();
    EXPECT_EQ(ListTexts(ComingFrm->WhosComingList), Lines{"No one has register yet!"});
}

TEST_F(RoundScreensTest, DrawRoundChooserWithoutClassEmptiesTheRounds) {
    platform::ui::CreateForm(DrawFrm);
    DrawFrm->Show();
    DrawFrm->DrawClassComboEnter();
    EXPECT_EQ(ComboTexts(DrawFrm->DrawClassCombo), (Lines{"Open 4D", "Youth"}));
    // A QComboBox selects its first item when it is filled from empty, so the handler has to clear
    // the choice itself. Otherwise Open 4D would count as chosen without the user having touched
    // it.
    EXPECT_EQ(DrawFrm->DrawClassCombo->currentIndex(), -1);
    Choose(DrawFrm->DrawClassCombo, "Open 4D");
    DrawFrm->DrawRoundComboEnter();
    EXPECT_EQ(ComboTexts(DrawFrm->DrawRoundCombo), (Lines{"1 First go", "2 Second go"}));
    EXPECT_EQ(AppObj->EClass, "Open 4D");

    DrawFrm->DrawClassComboEnter();  // the choice goes with the items
    // With no class chosen, this handler empties the rounds and clears EClass as well, so nothing
    // of the earlier choice is left behind.
    DrawFrm->DrawRoundComboEnter();
    EXPECT_TRUE(ComboTexts(DrawFrm->DrawRoundCombo).empty());
    EXPECT_EQ(AppObj->EClass, "");
}

// Here the drag screen differs from the draw screen: entering the round chooser without a class
// returns with the old rounds and EClass untouched. The two behaviours are tested apart so that
// neither is made to match the other by accident.
TEST_F(RoundScreensTest, DragRoundChooserWithoutClassLeavesEverything) {
    platform::ui::CreateForm(DragFrm);
    DragFrm->Show();
    DragFrm->DragClassComboEnter();
    Choose(DragFrm->DragClassCombo, "Open 4D");
    DragFrm->DragRoundComboEnter();
    DragFrm->DragClassComboEnter();
    // A marker no handler would write: had the call below set EClass again, to the old class or to
    // nothing, the last check would show it.
    AppObj->EClass = "kept";
    DragFrm->DragRoundComboEnter();
    EXPECT_EQ(ComboTexts(DragFrm->DragRoundCombo), (Lines{"1 First go", "2 Second go"}));
    EXPECT_EQ(AppObj->EClass, "kept");
}

TEST_F(RoundScreensTest, RefreshWithoutAChoiceAsksForOneAndKeepsTheList) {
    platform::ui::CreateForm(DrawFrm);
    DrawFrm->Show();
    // A row planted by hand. If it survives the click, the refused refresh did not clear the list
    // before checking the choice.
    DrawFrm->DrawList->addItem("earlier");
    DrawFrm->DrawClassComboEnter();
    Choose(DrawFrm->DrawClassCombo, "Youth");
    // A class is chosen but no round, so half a choice is refused too.
    DrawFrm->RefreshDrawBtnClick();
    EXPECT_EQ(fx->dialogs->Texts(), Lines{"Choose a Class and Round!"});
    EXPECT_EQ(ListTexts(DrawFrm->DrawList), Lines{"earlier"});
}

TEST_F(RoundScreensTest, DrawAndDragListsOfTheSecondGo) {
    platform::ui::CreateForm(DrawFrm);
    platform::ui::CreateForm(DragFrm);
    DrawFrm->Show();
    DrawFrm->DrawClassComboEnter();
    Choose(DrawFrm->DrawClassCombo, "Open 4D");
    DrawFrm->DrawRoundComboEnter();
    Choose(DrawFrm->DrawRoundCombo, "2 Second go");
    DrawFrm->RefreshDrawBtnClick();
    // No dialog means the selection check passed.
    EXPECT_TRUE(fx->dialogs->Texts().empty());
    EXPECT_EQ(AppObj->ERound, 2);
    const Lines draw = ListTexts(DrawFrm->DrawList);
    // The size is asserted first, as front and back on an empty vector are undefined.
    ASSERT_EQ(draw.size(), 12u);
    EXPECT_EQ(draw.front(), "    1  Robin Demo / Pepper");
    EXPECT_EQ(draw.back(), " X 12  Dana Demo / Blaze");

    DragFrm->Show();
    DragFrm->DragClassComboEnter();
    Choose(DragFrm->DragClassCombo, "Open 4D");
    DragFrm->DragRoundComboEnter();
    Choose(DragFrm->DragRoundCombo, "2 Second go");
    DragFrm->RefreshDragBtnClick();
    const Lines drag = ListTexts(DragFrm->DragList);
    // Twelve runs and three headings make fifteen lines. Run 1 is at index 1, so runs 1 to 4 come
    // before the heading at 5, runs 5 to 9 fill 6 to 10, and the third heading stands at 11 before
    // the last three runs.
    ASSERT_EQ(drag.size(), 15u);
    EXPECT_EQ(drag[1], "  1  Dana Demo / Blaze");
    EXPECT_EQ(drag[5], "  ---------Warming Up---------");
    EXPECT_EQ(drag[6], "  5  Kit Morgan / Dash");
    EXPECT_EQ(drag[11], "3rd Drag");
}

// Demo round 1 runs in draw order from position 2: its rows are read by RDraw (the runs are
// turned round here so that reading by Run would differ), the first row is before the position,
// and Mel's drag break ends the current drag.
TEST_F(RoundScreensTest, TheDragListOfADrawOrderRoundFollowsTheDraw) {
    // 6 - Run swaps runs 1 and 5 and runs 2 and 4 and leaves 3 alone, so run order becomes the
    // reverse of what it was.
    fx->Execute(
        "update wRiders set Run = 6 - Run where ProducerID = 1 and Event = 1 and EClass = 'Open "
        "4D' and Round = 1");
    platform::ui::CreateForm(DragFrm);
    DragFrm->Show();
    DragFrm->DragClassComboEnter();
    Choose(DragFrm->DragClassCombo, "Open 4D");
    DragFrm->DragRoundComboEnter();
    Choose(DragFrm->DragRoundCombo, "1 First go");
    DragFrm->RefreshDragBtnClick();
    EXPECT_TRUE(fx->dialogs->Texts().empty());
    EXPECT_EQ(ListTexts(DragFrm->DragList),
              (Lines{"  ---------Current Drag---------", "  2  Jo Rivera / Smoke",
                     "  ---------Warming Up---------", "  3  Mel Carter / Juniper",
                     "  4  Ash Whitley / Copper", "  5  Kit Morgan / Dash"}));
    // The same update undoes itself, since 6 - (6 - Run) is Run again. It must run exactly once
    // more, or the later tests would find the runs reversed.
    fx->Execute(
        "update wRiders set Run = 6 - Run where ProducerID = 1 and Event = 1 and EClass = 'Open "
        "4D' and Round = 1");
}

TEST_F(RoundScreensTest, StandingsShowEachViewByItsOwnFlag) {
    struct Case {
        int producer;
        const char* association;
        bool timed, games, judged;
    };
    platform::ui::CreateForm(StandingsFrm);
    // The last case opens the judged event and then clears its flag: no view at all is shown, so
    // none serves as a fallback for an event without a mode.
    for (const Case& c :
         {Case{1, "TBRA", true, false, false}, Case{2, "PYSL", false, true, false},
          Case{3, "HDS", false, false, true}, Case{3, "HDS", false, false, false}}) {
        OpenEvent(c.producer, c.association, 1);
        if (!c.judged) AppObj->Judged = false;
        // The views are chosen on showing, and Show on a form already visible would do nothing, so
        // the form is hidden first.
        StandingsFrm->Hide();
        StandingsFrm->Show();
        // isHidden tells whether the view itself was hidden, whatever the state of its parents,
        // which isVisible would mix in.
        EXPECT_EQ(!StandingsFrm->TimedStandingsView->isHidden(), c.timed) << c.association;
        EXPECT_EQ(!StandingsFrm->GamesStandingsGrid->isHidden(), c.games) << c.association;
        EXPECT_EQ(!StandingsFrm->JudgedStandingsGrid->isHidden(), c.judged) << c.association;
    }
}

TEST_F(RoundScreensTest, StandingsChoosersEmptyOnlyWhenTheEventNameChanged) {
    platform::ui::CreateForm(StandingsFrm);
    StandingsFrm->Show();
    StandingsFrm->StandClassComboEnter();
    ASSERT_EQ(StandingsFrm->StandClassCombo->count(), 2);
    // Hiding and showing again under the same event keeps the two classes read before. Only the
    // other event opened below makes the form drop them, and its name then stands in ENameFld.
    StandingsFrm->Hide();
    StandingsFrm->Show();
    EXPECT_EQ(StandingsFrm->StandClassCombo->count(), 2);
    StandingsFrm->Hide();
    OpenEvent(2, "PYSL", 1);
    StandingsFrm->Show();
    EXPECT_EQ(StandingsFrm->StandClassCombo->count(), 0);
    EXPECT_EQ(StandingsFrm->ENameFld->text(), "Prairie Cup Tournament");
}

TEST_F(RoundScreensTest, AutoRefreshStopsWhenHiddenAndWhenTheCheckFails) {
    platform::ui::CreateForm(StandingsFrm);
    StandingsFrm->Show();
    EXPECT_FALSE(StandingsFrm->RefreshTimer.Enabled());
    EXPECT_EQ(StandingsFrm->RefreshTimer.Interval(), 10000);
    // Ticking the box is enough to start the timer; its interval is in milliseconds, so it fires
    // every ten seconds.
    StandingsFrm->AutoRefreshCheckBox->setChecked(true);
    EXPECT_TRUE(StandingsFrm->RefreshTimer.Enabled());

    // Hiding stops the timer but leaves the box ticked, and showing the form again does not
    // restart it.
    StandingsFrm->Hide();
    EXPECT_FALSE(StandingsFrm->RefreshTimer.Enabled());
    EXPECT_TRUE(StandingsFrm->AutoRefreshCheckBox->isChecked());
    StandingsFrm->Show();
    EXPECT_FALSE(StandingsFrm->RefreshTimer.Enabled());

    // Setting a ticked box to ticked sends no signal, so it is cleared first to make the second
    // call start the timer.
    StandingsFrm->AutoRefreshCheckBox->setChecked(false);
    StandingsFrm->AutoRefreshCheckBox->setChecked(true);
    // The timer's handler is called directly, so the test need not wait ten seconds. The failed
    // check has to stop the timer, or the same message would come up again at each tick.
    StandingsFrm->RefreshTimerTimer();  // nothing chosen
    EXPECT_EQ(fx->dialogs->Texts(), Lines{"Choose a Class and Round!"});
    EXPECT_FALSE(StandingsFrm->RefreshTimer.Enabled());
    EXPECT_FALSE(StandingsFrm->AutoRefreshCheckBox->isChecked());
}

TEST_F(RoundScreensTest, StandingsRefreshBuildsTheTimedTree) {
    platform::ui::CreateForm(StandingsFrm);
    StandingsFrm->Show();
    StandingsFrm->StandClassComboEnter();
    Choose(StandingsFrm->StandClassCombo, "Open 4D");
    StandingsFrm->StandRoundComboEnter();
    Choose(StandingsFrm->StandRoundCombo, "1 First go");
    StandingsFrm->RefreshStandingsBtnClick();
    QTreeWidget* tree = StandingsFrm->TimedStandingsView;
    // Asserted because topLevelItem gives a null pointer for an index out of range, and the lines
    // below use it unchecked.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "1D");
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "2D");
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "3D");
}

}  // namespace
