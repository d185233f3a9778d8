/*
 * Builds the editor for one membership and ties its controls to the shared wMembers dataset. The
 * controls work on whichever row is current there, so the list screen has to pick or insert that
 * row before handing over. Update posts a pending change and then leaves; Cancel, Back, Reload,
 * closing the window and a click on the tool bar leave without posting; Delete passes the row's
 * key to AppObj and leaves. These ways out lead back to the memberships list, which reloads the
 * data when it shows.
 */
#include "client/screens/account/MembershipFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/FormColumn.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "platform/db/Dataset.h"
#include "platform/ui/BoundControls.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TMembershipFrm* MembershipFrm = nullptr;

namespace {

constexpr int kColumnWidth = 360;
// Limits in characters, passed to SetMaxLength in the constructor; they are not pixel widths like
// kColumnWidth.
constexpr int kTextColumn = 30;  // ASSOCIATION, STATE, DISTRICT, MEMBER
constexpr int kRankColumn = 20;

// Reads the ASSOCIATION cell of each wAssociations row, in dataset order. A closed dataset gives
// an empty list instead of being read.
QStringList AssociationItems() {
    QStringList items;
    platform::db::Dataset& list = DoruMod->wAssociations;
    if (!list.Active()) return items;
    for (int row = 0; row < list.RecordCount(); ++row)
        items << platform::ui::CellText(list, row, "ASSOCIATION");
    return items;
}

}  // namespace

TMembershipFrm::TMembershipFrm() : TToolBarScreen("Membership") {
    using namespace platform::ui;
    platform::db::Dataset& members = DoruMod->wMembers;
    QWidget* holder = nullptr;
    QVBoxLayout* column = CentredColumn(Body(), kColumnWidth, holder);

    auto* scroll = new QScrollArea(holder);
    scroll->setObjectName("ScrollBox1");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* pairs = new QWidget;
    auto* grid = new QGridLayout(pairs);
    // Each entry refers to the member pointer itself, so assigning e.edit in the loop sets Edit1
    // to Edit5. The order of the entries is also their order in the grid.
    const struct {
        TBoundEdit*& edit;
        const char* name;
        const char* caption;
        const char* field;
        int width;
    } edits[] = {{Edit1, "Edit1", "Association", "ASSOCIATION", kTextColumn},
                 {Edit2, "Edit2", "State", "STATE", kTextColumn},
                 {Edit3, "Edit3", "District", "DISTRICT", kTextColumn},
                 {Edit4, "Edit4", "Member #", "MEMBER", kTextColumn},
                 {Edit5, "Edit5", "Rank", "RANK", kRankColumn}};
    int row = 0;
    for (const auto& e : edits) {
        auto* label = new QLabel(e.caption, pairs);
        label->setTextFormat(Qt::PlainText);
        e.edit = new TBoundEdit(pairs, e.name, members, e.field);
        e.edit->SetMaxLength(e.width);
        e.edit->setMinimumHeight(style::kEditHeight);
        grid->addWidget(label, row, 0);
        grid->addWidget(e.edit, row, 1);
        // Edit5 has just been assigned, so this matches the RANK entry alone. A hidden entry still
        // uses its row number: the five edits take rows 0 to 4 and the combo below goes into row
        // 5.
        if (e.edit == Edit5) {
            label->hide();
            e.edit->hide();
        }
        ++row;
    }
    AssociationCombo = new TBoundComboBox(pairs, "AssociationCombo", members, "ASSOCIATION");
    ElideItems(AssociationCombo);
    AssociationCombo->hide();
    grid->addWidget(AssociationCombo, row, 1);
    // The pairs widget was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(pairs);
    column->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    UpdateButton = MakeButton(holder, "UpdateButton", "Update", style::kEditHeight);
    CancelButton = MakeButton(holder, "CancelButton", "Cancel", style::kEditHeight);
    DeleteButton = MakeButton(holder, "DeleteButton", "Delete", style::kEditHeight);
    buttons->addWidget(UpdateButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(DeleteButton);
    column->addLayout(buttons);

    OnClick(UpdateButton, [this] { UpdateButtonClick(); });
    OnClick(CancelButton, [this] { CancelButtonClick(); });
    OnClick(DeleteButton, [this] { DeleteButtonClick(); });
    // Needed for eventFilter below to see the mouse events of the bar, which is a separate widget.
    ToolBar().bar->installEventFilter(this);
}

// Taken again at each showing because the list screen refreshes the associations before this
// editor can be opened from it.
void TMembershipFrm::FormShow() {
    AssociationCombo->SetItems(AssociationItems());
}

// A click on the tool bar itself (not on its Back button) is Cancel.
bool TMembershipFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ToolBar().bar && event->type() == QEvent::MouseButtonRelease) {
        CancelButtonClick();
        return true;
    }
    return TToolBarScreen::eventFilter(watched, event);
}

// A refused post throws before anything is hidden: the editor stays with the row for correction.
void TMembershipFrm::UpdateButtonClick() {
    platform::db::Dataset& members = DoruMod->wMembers;
    // With no change pending there is nothing to post, and Update simply returns to the list.
    if (members.State() == platform::db::DatasetState::Edit ||
        members.State() == platform::db::DatasetState::Insert) {
        members.Post();
    }
    HandOff(*this, screen_names::kMembershipsFrm);
}

// Nothing is posted: the list's reload drops the pending row or change.
void TMembershipFrm::CancelButtonClick() {
    HandOff(*this, screen_names::kMembershipsFrm);
}

void TMembershipFrm::DeleteButtonClick() {
    platform::db::Dataset& members = DoruMod->wMembers;
    // The tests run left to right, so the field is read only when there is a row. A row with REC
    // 17 passes 17; a closed or empty dataset, or a row whose REC is still null, passes 0.
    const bool onRow =
        members.Active() && !members.IsEmpty() && !members.FieldByName("REC").IsNull();
    AppObj->DeleteMembership(onRow ? members.FieldByName("REC").AsInteger() : 0);
    HandOff(*this, screen_names::kMembershipsFrm);
}
