/*
 * Lays out a class and round chooser strip above three standings views and fills those views on
 * request. The constructor creates the widgets with the views hidden; a showing then applies the
 * event's Timed, Games and Judged flags to their visibility. A click on Refresh and a tick of the
 * timer take the same path: the selection is checked first, then the flagged modes are rebuilt.
 * The check box switches the timer, while hiding the screen or a failed selection check stops it.
 */
#include "client/screens/event/StandingsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/event/StandingsBuilders.h"
#include "client/screens/kit/DatasetGrid.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/FocusHook.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TStandingsFrm* StandingsFrm = nullptr;

// The choosers start with null boxes because the drop-downs come from the strip, which is made in
// the constructor's body; the later assignment gives them the real pair.
TStandingsFrm::TStandingsFrm()
    : THubScreen("Standings"), choosers_(nullptr, nullptr, WithoutClass::KeepRounds) {
    StandingsBackBtn = BackBtn;
    ENameFld = ToolBar().title;
    QFont font("Verdana");
    font.setPointSize(14);
    ENameFld->setFont(font);
    ENameFld->setStyleSheet("color: firebrick;");

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ChooserStrip strip = MakeChooserStrip(Body(), "Stand", "RefreshStandingsBtn");
    layout->addWidget(strip.strip);
    StandClassCombo = strip.classCombo;
    StandRoundCombo = strip.roundCombo;
    RefreshStandingsBtn = strip.refresh;
    RefreshStandingsBtn->setStyleSheet("color: green;");
    choosers_ = ClassRoundChoosers(StandClassCombo, StandRoundCombo, WithoutClass::KeepRounds);
    AutoRefreshCheckBox = new QCheckBox("Auto Refresh", strip.strip);
    AutoRefreshCheckBox->setObjectName("AutoRefreshCheckBox");
    strip.grid->addWidget(AutoRefreshCheckBox, 1, 3);

    BuildViews();

    RefreshTimer.SetEnabled(false);
    RefreshTimer.SetInterval(kStandingsRefreshInterval);
    RefreshTimer.OnTimer = [this] { RefreshTimerTimer(); };

    platform::ui::OnFocusIn(StandClassCombo, [this] { StandClassComboEnter(); });
    platform::ui::OnFocusIn(StandRoundCombo, [this] { StandRoundComboEnter(); });
    OnClick(RefreshStandingsBtn, [this] { RefreshStandingsBtnClick(); });
    // toggled also fires when code changes the box, but only on a real change of state, so the
    // unticking in RefreshStandingsBtnClick reaches AutoRefreshCheckBoxChange just as a user's
    // click does.
    QObject::connect(AutoRefreshCheckBox, &QCheckBox::toggled,
                     platform::ui::GuardedSlot([this] { AutoRefreshCheckBoxChange(); }));
}

// The three views share the room below the strip; each shows by its event flag.
void TStandingsFrm::BuildViews() {
    TimedStandingsView = new QTreeWidget(Body());
    TimedStandingsView->setObjectName("TimedStandingsView");
    TimedStandingsView->setHeaderHidden(true);
    TimedStandingsView->setUniformRowHeights(true);
    QFont treeFont = TimedStandingsView->font();
    treeFont.setPointSize(11);
    TimedStandingsView->setFont(treeFont);
    GamesStandingsGrid = new TDatasetGrid(Body(), "GamesStandingsGrid", DoruMod->GamesStandings,
                                          StandingsGamesColumns());
    JudgedStandingsGrid = new TDatasetGrid(Body(), "JudgedStandingsGrid", DoruMod->JudgedStandings,
                                           StandingsJudgedColumns());
    SayWhenTheRoundHasNone(*GamesStandingsGrid);
    SayWhenTheRoundHasNone(*JudgedStandingsGrid);
    // The cast relies on the constructor having put a QVBoxLayout on the body before it calls
    // BuildViews.
    auto* layout = static_cast<QVBoxLayout*>(Body()->layout());
    for (QWidget* view : std::initializer_list<QWidget*>{TimedStandingsView, GamesStandingsGrid,
                                                         JudgedStandingsGrid}) {
        // The stretch factors are equal and hidden widgets take no room: a single flagged view
        // fills the space, two share it.
        layout->addWidget(view, 1);
        view->hide();
    }
}

// The choosers are emptied when the event's name changed since the last showing; nothing is
// built until Refresh.
void TStandingsFrm::FormShow() {
    const QString name = QString::fromStdString(AppObj->EName);
    // The title label doubles as the memory of the last event name, so the comparison must come
    // before the label is overwritten.
    if (name != ENameFld->text()) choosers_.Clear();
    ENameFld->setText(name);
    TimedStandingsView->setVisible(AppObj->Timed);
    GamesStandingsGrid->setVisible(AppObj->Games);
    JudgedStandingsGrid->setVisible(AppObj->Judged);
    BringToFront();
}

// The box stays as it is: showing the screen again does not restart the refresh.
void TStandingsFrm::FormHide() {
    RefreshTimer.SetEnabled(false);
}

void TStandingsFrm::RefreshStandingsBtnClick() {
    RunStandingsRefresh([this] {
        if (!choosers_.CheckSelection()) {
            // Without this stop a running timer would repeat the failed check every 10 s.
            RefreshTimer.SetEnabled(false);
            AutoRefreshCheckBox->setChecked(false);
            return;
        }
        // The flags are tested independently: with Timed and Judged both set, one refresh fills
        // both views.
        if (AppObj->Timed) TimedStandings(*TimedStandingsView);
        if (AppObj->Games) GamesStandings();
        if (AppObj->Judged) JudgedStandings();
    });
}

void TStandingsFrm::AutoRefreshCheckBoxChange() {
    RefreshTimer.SetEnabled(AutoRefreshCheckBox->isChecked());
}
