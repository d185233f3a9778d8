/*
 * Shows the memberships in wMembers as clickable panels, with a navigator that offers only Insert.
 * A panel click and an insert both hand over to the same editor, which works on the row that
 * wMembers then has current. FormShow reloads the memberships and associations through AppObj, so
 * the list follows what was saved or abandoned in the editor.
 */
#include "client/screens/account/MembershipsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/Style.h"
#include "platform/ui/BindNavigator.h"
#include "platform/ui/LayoutGrid.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TMembershipsFrm* MembershipsFrm = nullptr;

namespace {
constexpr int kPanelHeight = 41;
constexpr int kRowsInView = 5;
}  // namespace

TMembershipsFrm::TMembershipsFrm() : TMenuScreen("Memberships") {
    using namespace platform::ui;
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* navBar = new QWidget(body);
    navBar->setObjectName("ToolBar2");
    navBar->setFixedHeight(style::kScreenToolBarHeight);
    auto* navRow = new QHBoxLayout(navBar);
    navRow->setContentsMargins(8, 0, 8, 0);
    MembersNav = new TBindNavigator(navBar, "MembersNav", DoruMod->wMembers, {NavButton::Insert});
    navRow->addWidget(MembersNav);
    navRow->addStretch(1);
    layout->addWidget(navBar);

    wwLayoutGrid1 = new TLayoutGrid(body, "wwLayoutGrid1", DoruMod->wMembers);
    wwLayoutGrid1->SetPanelHeight(kPanelHeight);
    // Builds the widgets of a panel without any record data. FillPanel finds the association label
    // by its object name, so the two names must stay the same.
    wwLayoutGrid1->BuildPanel = [this](QWidget* panel, int) {
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(12, 0, 12, 0);
        auto* caption = new QLabel("Association", panel);
        caption->setTextFormat(Qt::PlainText);
        caption->setObjectName("Label1");
        auto* association = new QLabel(panel);
        // Without this, QLabel guesses the format and could render an association's name that
        // looks like markup as rich text.
        association->setTextFormat(Qt::PlainText);
        association->setObjectName("AssociationLabel");
        association->setStyleSheet(QString("color: %1;").arg(style::kLinkColour));
        row->addWidget(caption);
        row->addWidget(association, 1);
        wwLayoutGrid1->AddCoveringButton(panel, "Button1");
    };
    wwLayoutGrid1->FillPanel = [](QWidget* panel, int recNo) {
        panel->findChild<QLabel*>("AssociationLabel")
            ->setText(CellText(DoruMod->wMembers, recNo, "ASSOCIATION"));
    };
    wwLayoutGrid1->OnPanelClick = [this](int recNo) { Button1Click(recNo); };
    layout->addWidget(wwLayoutGrid1, 1);
    SetBody(body);

    MembersNav->OnClick = [this](NavButton button) {
        if (button == NavButton::Insert) MembersNavClick();
    };
}

// Every showing reloads the list, which also drops a row the editor left unposted.
void TMembershipsFrm::FormShow() {
    wwLayoutGrid1->SetRowCount(kRowsInView);
    AppObj->RefreshMembers();
    // The editor fills its association combo from this dataset when it shows, so it is refreshed
    // here as well.
    AppObj->RefreshAssocs();
    BringToFront();
}

// Only hands over: the row comes from the navigator, and the editor's Update is what posts it.
void TMembershipsFrm::MembersNavClick() {
    HandOff(*this, screen_names::kMembershipFrm);
}

// The record number goes unused because the editor works on the current row of wMembers, not on a
// number passed to it.
void TMembershipsFrm::Button1Click(int) {
    HandOff(*this, screen_names::kMembershipFrm);
}
