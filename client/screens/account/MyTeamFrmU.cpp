/*
 * Edits the current wTeams row through bound controls and leads on to the roster and deletion
 * screens. The dataset's state steers the form: in Insert state Delete is hidden and Roster
 * disabled, and Save and Back post or cancel only in Edit or Insert state. The sport and class
 * choices come from AppObj and are refilled when their combos gain focus, the classes according to
 * the sport chosen by then. Save and Back return to the teams list.
 */
#include "client/screens/account/MyTeamFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/RecordColumns.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FocusHook.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TMyTeamFrm* MyTeamFrm = nullptr;

using platform::db::Dataset;
using platform::db::DatasetState;
namespace rc = record_columns;

namespace {

constexpr int kPanelWidth = 480;

QStringList ToItems(const std::vector<std::string>& values) {
    QStringList items;
    for (const std::string& v : values) items << QString::fromStdString(v);
    return items;
}

// Tells whether a row is open for changes; Post and Cancel below are called only behind this test.
bool Editing(const Dataset& ds) {
    return ds.State() == DatasetState::Edit || ds.State() == DatasetState::Insert;
}

}  // namespace

TMyTeamFrm::TMyTeamFrm() : TToolBarScreen("My Team") {
    ToolBar().title->setStyleSheet("color: firebrick;");
    Dataset& teams = DoruMod->wTeams;
    auto* content = new QWidget(Body());
    auto* centre = new QGridLayout(content);
    auto* panel = new QWidget(content);
    panel->setObjectName("Panel1");
    panel->setFixedWidth(kPanelWidth);
    centre->addWidget(panel, 0, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(panel);
    auto* form = new QFormLayout();
    column->addLayout(form);

    // Caps the typed length at the given column width and adds a labelled row to the form, so the
    // order of the calls below is the order on screen.
    auto edit = [&](const char* label, const char* name, const char* field, int width) {
        auto* e = new platform::ui::TBoundEdit(panel, name, teams, field);
        e->SetMaxLength(width);
        form->addRow(label, e);
        return e;
    };
    TNameFld = edit("Team Name:", "TNameFld", "TNAME", rc::kTName);
    NickNameFld = edit("Nick Name:", "NickNameFld", "NICKNAME", rc::kNickName);
    // The team's sport is shown chosen and Save writes the choice.
    SportCombo = new platform::ui::TBoundComboBox(panel, "SportCombo", teams, "TSPORT");
    ElideItems(SportCombo);
    form->addRow("Sport:", SportCombo);
    ManagerFld = edit("Manager:", "ManagerFld", "MANAGER", rc::kManager);
    CoachFld = edit("Coach:", "CoachFld", "COACH", rc::kCoach);
    EmailFld = edit("Team Email:", "EmailFld", "EMAIL", rc::kTeamEmail);
    TeamMomFld = edit("Team Mom:", "TeamMomFld", "TMOM", rc::kTMom);
    MEmailFld = edit("Moms Email:", "MEmailFld", "MEMAIL", rc::kMEmail);
    CityFld = edit("City:", "CityFld", "TCITY", rc::kTCity);
    StateFld = edit("State:", "StateFld", "TSTATE", rc::kTState);

    ClassLabel = new QLabel("Class:", panel);
    ClassLabel->setObjectName("ClassLabel");
    ClassCombo = new platform::ui::TBoundComboBox(panel, "ClassCombo", teams, "TCLASS");
    ElideItems(ClassCombo);
    RankLabel = new QLabel("Rank:", panel);
    RankLabel->setObjectName("RankLabel");
    // The element type is spelled out because labels and a combo have different pointer types,
    // from which a bare braced list could not be deduced.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ClassLabel, ClassCombo, RankLabel})
        hidden->hide();

    auto* buttons = new QHBoxLayout();
    SaveBtn = MakeButton(panel, "SaveBtn", "Save", style::kEditHeight);
    RosterBtn = MakeButton(panel, "RosterBtn", "Roster", style::kEditHeight);
    DeleteBtn = MakeButton(panel, "DeleteBtn", "Delete", style::kEditHeight);
    for (QPushButton* b : {SaveBtn, RosterBtn, DeleteBtn}) buttons->addWidget(b);
    column->addLayout(buttons);
    SetBody(content);

    OnClick(SaveBtn, [this] { SaveBtnClick(); });
    OnClick(RosterBtn, [this] { RosterBtnClick(); });
    OnClick(DeleteBtn, [this] { DeleteBtnClick(); });
    platform::ui::OnFocusIn(SportCombo, [this] { SportComboEnter(); });
    // The classes cannot be filled once in advance: they depend on the sport selected at the
    // moment this combo gets the focus.
    platform::ui::OnFocusIn(ClassCombo, [this] { ClassComboEnter(); });
}

void TMyTeamFrm::FormShow() {
    // Taken from AppObj rather than from the row, so typing in the name field does not change the
    // title.
    ToolBar().title->setText(QString::fromStdString(AppObj->TName));
    const bool inserting = DoruMod->wTeams.State() == DatasetState::Insert;
    // A stored team needs the sports now for its TSPORT to be shown as chosen; for a new team they
    // wait until the combo gets the focus.
    if (!inserting) SportComboEnter();
    // A team not yet saved can neither be deleted nor given players: it has no TEAMID yet, and
    // TeamID still names the team opened before.
    DeleteBtn->setVisible(!inserting);
    // With TeamID 12, Roster is enabled for a stored team but not while inserting; with 0 it is
    // disabled in both cases.
    RosterBtn->setEnabled(!inserting && AppObj->TeamID > 0);
    // dbState is shared with the event editor, which appends a row when it finds "Insert", so no
    // leftover may remain here.
    AppObj->dbState.clear();
}

void TMyTeamFrm::SportComboEnter() {
    SportCombo->SetItems(ToItems(AppObj->SportNames()));
}

void TMyTeamFrm::ClassComboEnter() {
    const std::string sport = SportCombo->currentText().toStdString();
    // Without a chosen sport there is nothing to look classes up by, and the combo keeps the items
    // it has.
    if (SportCombo->currentIndex() < 0 || sport.empty()) return;
    // A side effect to keep in mind: merely focusing the class combo changes this value in the
    // shared AppObj.
    AppObj->TApp = sport;
    ClassCombo->SetItems(ToItems(AppObj->SportClasses(sport)));
}

void TMyTeamFrm::SaveBtnClick() {
    Dataset& teams = DoruMod->wTeams;
    if (Editing(teams)) {
        // Must come before the name check, which would otherwise test the field without the text
        // still waiting in the edit.
        teams.Notify(platform::db::DataChange::UpdateRecord);  // the edits write what was typed
        // A team without a name would be an invisible row in the list.
        if (QString::fromStdString(teams.FieldByName("TNAME").AsString()).trimmed().isEmpty()) {
            platform::ui::Dialogs::ShowMessage("Enter the team's name.");
            // Nothing has been posted or cancelled, so the row stays open for changes. A name made
            // only of spaces ends up here too, because it is trimmed first.
            return;
        }
        // The form has no control for CUSTID, so it is filled in here, before Post stores the row.
        teams.FieldByName("CUSTID").SetInteger(AppObj->CustID);
        teams.Post();  // a refused post throws: the editor stays for correction
    }
    HandOff(*this, screen_names::kTeamsFrm);
}

void TMyTeamFrm::RosterBtnClick() {
    // Relies on the state set by FormShow, so a direct call cannot open the roster for an unsaved
    // team either.
    if (!RosterBtn->isEnabled()) return;
    HandOff(*this, screen_names::kRostersFrm);
}

// Deletes nothing itself, and a pending change is neither posted nor cancelled on the way.
void TMyTeamFrm::DeleteBtnClick() {
    HandOff(*this, screen_names::kDelMyTeamFrm);
}

void TMyTeamFrm::BackBtnClick() {
    Dataset& teams = DoruMod->wTeams;
    // Drops typed changes or an unsaved new team before the list takes over; with nothing being
    // edited there is nothing to cancel.
    if (Editing(teams)) teams.Cancel();
    HandOff(*this, screen_names::kTeamsFrm);
}
