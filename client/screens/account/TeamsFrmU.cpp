/*
 * Lists the account's teams as clickable panels and passes the choice to the team editor. Both
 * ways out go through AppObj: a click on a panel copies that team's key and names there and sets
 * dbState to "Edit", while the navigator's Insert sets dbState to "Insert" with no team name. The
 * hand-off to the editor comes last, once that state is complete. Panels are built and filled by
 * two separate callbacks, which meet only through the object names of the labels.
 */
#include "client/screens/account/TeamsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/BindNavigator.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/LayoutGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TTeamsFrm* TeamsFrm = nullptr;

using platform::ui::NavButton;

namespace {

constexpr int kRowsInView = 8;
constexpr int kPanelHeight = 56;
constexpr int kClassWidth = 140;
constexpr int kCoachWidth = 200;
constexpr int kToolBarEndWidth = 120;

// A long text ends in "..." inside its room.
QLabel* PanelLabel(QWidget* panel, const char* name, QHBoxLayout* row, int width) {
    // A width of 0 means no fixed width: the label gets stretch factor 1 and takes the room its
    // fixed neighbours leave. With 140 and 200 for class and coach, the team name gets the rest of
    // the panel.
    auto* label = new TElidedLabel(panel);
    label->setObjectName(name);
    if (width > 0) {
        label->setFixedWidth(width);
        label->setSizePolicy(QSizePolicy::Fixed, label->sizePolicy().verticalPolicy());
    }
    row->addWidget(label, width > 0 ? 0 : 1);
    return label;
}

}  // namespace

TTeamsFrm::TTeamsFrm() : TMenuScreen("Teams") {
    BackBtn->setObjectName("TeamsBackBtn");
    ToolBar().title->setStyleSheet("color: firebrick;");
    BindNavigator1 = new platform::ui::TBindNavigator(ToolBar().bar, "BindNavigator1",
                                                      DoruMod->wTeams, {NavButton::Insert});
    BindNavigator1->insertAppends = true;
    // Runs on top of the navigator's own insert, which has already appended the row, so the
    // handler only has to open the editor.
    BindNavigator1->OnClick = [this](NavButton button) {
        if (button == NavButton::Insert) BindNavigator1Click();
    };
    ToolBar().left->insertWidget(1, BindNavigator1);
    // Both ends as wide, so that the title stays centred.
    for (QHBoxLayout* end : {ToolBar().left, ToolBar().right})
        end->parentWidget()->setFixedWidth(kToolBarEndWidth);
    NewBtn = MakeButton(ToolBar().bar, "NewBtn", "New", style::kControlHeight);
    NewBtn->hide();

    auto* content = new QWidget(Body());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    TeamsGrid = new platform::ui::TLayoutGrid(content, "TeamsGrid", DoruMod->wTeams);
    TeamsGrid->SetPanelHeight(kPanelHeight);
    // Makes the widgets of one panel, without data. The object names given here are the ones
    // FillPanel looks up; rename them in both places, since findChild returns null for an unknown
    // name and the result is used unchecked.
    TeamsGrid->BuildPanel = [this](QWidget* panel, int) {
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(12, 0, 12, 0);
        PanelLabel(panel, "TNameLabel", row, 0)
            ->setStyleSheet(QString("color: %1; font-size: 13pt;").arg(style::kLinkColour));
        PanelLabel(panel, "TClassLabel", row, kClassWidth);
        PanelLabel(panel, "CoachLabel", row, kCoachWidth);
        TeamsGrid->AddCoveringButton(panel, "TeamBtn");
    };
    // Reads the row by its number and not through the current row, so filling the panels need not
    // move the dataset.
    TeamsGrid->FillPanel = [](QWidget* panel, int recNo) {
        platform::db::Dataset& ds = DoruMod->wTeams;
        panel->findChild<QLabel*>("TNameLabel")
            ->setText(platform::ui::CellText(ds, recNo, "TNAME"));
        panel->findChild<QLabel*>("TClassLabel")
            ->setText(platform::ui::CellText(ds, recNo, "TCLASS"));
        panel->findChild<QLabel*>("CoachLabel")
            ->setText(platform::ui::CellText(ds, recNo, "COACH"));
    };
    // The panel's number is ignored because TeamBtnClick reads the dataset's current row; the
    // clicked team must therefore be current by the time this runs.
    TeamsGrid->OnPanelClick = [this](int) { TeamBtnClick(); };
    TeamsGrid->SetRowCount(kRowsInView);
    column->addWidget(TeamsGrid, 1);
    SetBody(content);
}

void TTeamsFrm::FormShow() {
    AppObj->RefreshTeams();
    BringToFront();
    // Decided after the refresh, since it depends on the rows just loaded: an account with no
    // teams sees no grid.
    TeamsGrid->setVisible(!DoruMod->wTeams.IsEmpty());
}

void TTeamsFrm::TeamBtnClick() {
    platform::db::Dataset& ds = DoruMod->wTeams;
    // The fields are copied before the hand-off, so the next screens can use the team without
    // reading this list again.
    AppObj->TeamID = ds.FieldByName("TeamID").AsInteger();
    AppObj->TName = ds.FieldByName("TName").AsString();
    AppObj->NickName = ds.FieldByName("NickName").AsString();
    AppObj->dbState = "Edit";
    HandOff(*this, screen_names::kMyTeamFrm);
}

void TTeamsFrm::BindNavigator1Click() {
    AppObj->dbState = "Insert";
    // Otherwise the name of the team opened before would still be in AppObj for the new one.
    AppObj->TName.clear();
    HandOff(*this, screen_names::kMyTeamFrm);
}
