/*
 * Shows the current team's players in a grid and a navigator that work on one shared dataset,
 * DoruMod->wRosters, so an insert, edit or delete made through either acts on the same rows. Each
 * showing reloads that dataset before the screen comes to the front. Leaving goes the other way: a
 * row still being edited is cancelled first, then control passes to the team editor. The column
 * table fixes which fields the grid shows and what their cells accept.
 */
#include "client/screens/account/RostersFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/RecordColumns.h"
#include "client/screens/Navigator.h"
#include "platform/ui/BindNavigator.h"
#include "platform/ui/DbGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TRostersFrm* RostersFrm = nullptr;

using platform::db::DatasetState;
using platform::ui::CellKind;
using platform::ui::DbGridColumn;
using platform::ui::NavButton;
namespace rc = record_columns;

namespace {

// For text fields: maxLength carries the length limit from record_columns, and the kind stays at
// the default of DbGridColumn.
DbGridColumn Text(const char* field, const char* title, int width, int maxLength,
                  bool visible = true) {
    DbGridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.maxLength = maxLength;
    c.visible = visible;
    return c;
}

// For cells whose kind matters (dates, integers); no length limit is set here.
DbGridColumn Of(const char* field, const char* title, int width, CellKind kind,
                bool visible = true) {
    DbGridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.kind = kind;
    c.visible = visible;
    return c;
}

std::vector<DbGridColumn> RosterColumns() {
    // Built apart from the list because Of takes no minimum; the list below holds a copy with the
    // lower bound of 0.
    DbGridColumn battingOrder = Of("BO", "BO", 50, CellKind::Integer);
    battingOrder.minimum = 0;
    return {
        Text("PLAYER", "PLAYER", 125, rc::kPlayer),
        Of("DOB", "DOB", 85, CellKind::Date),
        Text("POS", "POS", 50, rc::kPos),
        battingOrder,
        Text("EMAIL", "EMAIL", 100, rc::kPlayerEmail),
        Of("ADDED", "ADDED", 80, CellKind::Date),
        Of("REC", "REC", 50, CellKind::Integer, false),
        Text("TCLASS", "CLASS", 60, rc::kRosterClass, false),
        Text("RANK", "RANK", 60, rc::kRank, false),
        Of("CUSTID", "CUSTID", 50, CellKind::Integer, false),
        Of("TEAMID", "TEAMID", 50, CellKind::Integer, false),
    };
}

}  // namespace

TRostersFrm::TRostersFrm() : TToolBarScreen("Roster") {
    BackBtn->setObjectName("RostersBackBtn");
    ToolBar().title->setStyleSheet("color: firebrick;");
    auto* content = new QWidget(Body());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 4, 8, 8);
    BindNavigator1 =
        new platform::ui::TBindNavigator(content, "BindNavigator1", DoruMod->wRosters,
                                         {NavButton::Insert, NavButton::Delete, NavButton::Edit,
                                          NavButton::Post, NavButton::Cancel});
    BindNavigator1->insertAppends = true;
    auto* navRow = new QHBoxLayout();
    navRow->addWidget(BindNavigator1);
    navRow->addStretch(1);
    column->addLayout(navRow);
    wRostersGrid =
        new platform::ui::TDbGrid(content, "wRostersGrid", DoruMod->wRosters, RosterColumns());
    wRostersGrid->setStyleSheet(
        "QTableView { background-color: mintcream; } "
        "QHeaderView::section { background-color: yellow; }");
    column->addWidget(wRostersGrid, 1);
    SetBody(content);
}

void TRostersFrm::FormShow() {
    // The reload and the title belong here and not in the constructor: the form is built once,
    // while the current team can differ at each showing.
    AppObj->RefreshRoster();
    ToolBar().title->setText(QString::fromStdString(AppObj->TName + " Roster"));
    BringToFront();
}

void TRostersFrm::RostersBackBtnClick() {
    platform::db::Dataset& roster = DoruMod->wRosters;
    // Only a row in Edit or Insert has something to drop. Without the cancel, the half-typed row
    // would stay pending in the shared dataset after the screen is left.
    if (roster.State() == DatasetState::Edit || roster.State() == DatasetState::Insert)
        roster.Cancel();
    HandOff(*this, screen_names::kMyTeamFrm);
}
