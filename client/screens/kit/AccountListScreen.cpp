/*
 * Runs a list of record panels over a dataset and moves the user between the list, its editor,
 * registration and the main screen. Clicks, showings and arrivals become events that go through
 * Apply, which stores the new flags and says where to go. A derived class supplies Reload and
 * hands its panel builders to SetPanels. Arrive has to come before the showing it announces, since
 * FormShow acts on the flags that it sets.
 */
#include "client/screens/kit/AccountListScreen.h"

#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/ScreenToolBar.h"
#include "platform/db/Dataset.h"
#include "platform/ui/BindNavigator.h"
#include "platform/ui/LayoutGrid.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

using platform::ui::NavButton;

namespace {
constexpr int kPanelHeight = 48;
}

TAccountListScreen::TAccountListScreen(const std::string& caption, platform::db::Dataset& dataset,
                                       int rowCount, std::string editor, const char* navigatorName)
    : TMenuScreen(caption), rowCount_(rowCount), editor_(std::move(editor)) {
    auto* content = new QWidget(Body());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ToolBar2 = new QWidget(content);
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setFixedHeight(style::kScreenToolBarHeight);
    Navigator =
        new platform::ui::TBindNavigator(ToolBar2, navigatorName, dataset, {NavButton::Insert});
    Navigator->insertAppends = true;
    Navigator->OnClick = [this](NavButton button) {
        if (button == NavButton::Insert) NavigatorClick();
    };
    auto* navRow = new QHBoxLayout(ToolBar2);
    navRow->setContentsMargins(8, 0, 8, 0);
    navRow->addWidget(Navigator);
    navRow->addStretch(1);
    column->addWidget(ToolBar2);

    wwLayoutGrid1 = new platform::ui::TLayoutGrid(content, "wwLayoutGrid1", dataset);
    wwLayoutGrid1->SetPanelHeight(kPanelHeight);
    wwLayoutGrid1->OnPanelClick = [this](int) { RecordPanelClick(); };
    column->addWidget(wwLayoutGrid1, 1);
    SetBody(content);
}

void TAccountListScreen::SetPanels(std::function<void(QWidget*)> build,
                                   std::function<void(QWidget*, int)> fill) {
    // The covering button is added after the caller's widgets so that it lies over them and a
    // click anywhere on the panel counts as a click on the record.
    wwLayoutGrid1->BuildPanel = [this, build = std::move(build)](QWidget* panel, int) {
        build(panel);
        wwLayoutGrid1->AddCoveringButton(panel, "Button1");
    };
    wwLayoutGrid1->FillPanel = std::move(fill);
    // The row count is set last, when both callbacks are in place for the panels it may call for.
    wwLayoutGrid1->SetRowCount(rowCount_);
}

void TAccountListScreen::FormCreate() {
    bRegistration = false;
    bSentToChild = false;
}

// The one place where an event changes the flags. The result may be ignored, as the two editor
// clicks do, because those events have a single destination; the call itself may not be skipped.
AccountListShows TAccountListScreen::Apply(AccountListEvent event) {
    const AccountListStep step =
        NextAccountListStep({bRegistration, bSentToChild}, event, AppObj->Path);
    bRegistration = step.next.bRegistration;
    bSentToChild = step.next.bSentToChild;
    return step.shows;
}

void TAccountListScreen::Arrive(const ScreenArrival& arrival) {
    // Other arrivals leave the flags alone. The reset to {true, false} lets the first showing stay
    // on the list.
    if (arrival.fromRegistration) Apply(AccountListEvent::RegistrationAdd);
}

void TAccountListScreen::FormShow() {
    wwLayoutGrid1->SetRowCount(rowCount_);
    // The reload also drops an insert or change that the editor did not post.
    Reload();
    // An insert from registration runs like this: Add gives {true, false}, the first showing stays
    // here, Insert gives {true, true}, and the next showing clears both flags and hands off. The
    // return then keeps this list from coming to the front over registration.
    if (Apply(AccountListEvent::ListShown) == AccountListShows::Registration) {
        HandOff(*this, screen_names::kRegistrationFrm);
        return;
    }
    BringToFront();
}

void TAccountListScreen::BackBtnClick() {
    Hide();
    if (Apply(AccountListEvent::Back) == AccountListShows::Registration) {
        ShowScreen(screen_names::kRegistrationFrm);
    } else {
        ShowMainScreen();
    }
}

void TAccountListScreen::NavigatorClick() {
    // The flags must be set before the editor opens, because the list's next showing decides by
    // them.
    Apply(AccountListEvent::InsertButton);
    ShowEditor();
}

void TAccountListScreen::RecordPanelClick() {
    // Leaves the flags unchanged, so opening an existing record does not by itself cause the
    // return to registration.
    Apply(AccountListEvent::RecordPanel);
    ShowEditor();
}

void TAccountListScreen::ShowEditor() {
    HandOff(*this, editor_);
}
