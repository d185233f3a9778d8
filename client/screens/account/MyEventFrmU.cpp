/*
 * Edits one event through controls bound to the wMyEvent row, and is the starting point for its
 * dates, joins and deletion screens. The list leaves its choice in AppObj before handing over;
 * FormShow loads the row from it once and keeps that row while the user visits a side screen.
 * bEventLoaded carries this: Save and Back clear it so that the next visit loads afresh, while the
 * side trips leave it set. Save posts through AppObj, and Back closes the dataset.
 */
#include "client/screens/account/MyEventFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/BoundControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

TMyEventFrm* MyEventFrm = nullptr;

using namespace platform::ui;

TMyEventFrm::TMyEventFrm() : TToolBarScreen("My Event") {
    platform::db::Dataset& row = DoruMod->wMyEvent;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ScrollBox");
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignHCenter);
    auto* panel = new QWidget(scroll);
    panel->setMaximumWidth(520);
    auto* form = new QFormLayout(panel);

    EName = new TBoundEdit(panel, "EName", row, "ENAME");
    EName->SetMaxLength(100);
    EName->setPlaceholderText("Event Name");
    form->addRow("Name", EName);
    ETypeCombo = new TBoundComboBox(panel, "ETypeCombo", row, "ETYPE");
    ElideItems(ETypeCombo);
    form->addRow("Type", ETypeCombo);
    EMemo = new TBoundMemo(panel, "EMemo", row, "MEMO");
    EMemo->setMinimumHeight(120);
    EMemo->setMaximumHeight(160);
    form->addRow("Event Banner (Description)", EMemo);
    PayWatchCk = new TBoundCheckBox(panel, "PayWatchCk", row, "PAYWATCH", "Charge Amount");
    PayWatchAmt = new TBoundNumberEdit(panel, "PayWatchAmt", row, "PAYALLAMT");
    PayWatchAmt->SetDecimals(2);
    auto* charge = new QHBoxLayout;
    charge->addWidget(PayWatchCk);
    charge->addWidget(PayWatchAmt);
    form->addRow(charge);
    AllowJoinCk =
        new TBoundCheckBox(panel, "AllowJoinCk", row, "ALLOWJOIN", "Allow others to join ");
    form->addRow(AllowJoinCk);
    // The begin date and time are changed on the dates screen, which binds its own controls to the
    // same BDATE and BTIME fields; these two stay hidden.
    BDate = new TBoundDateEdit(panel, "BDate", row, "BDATE");
    BTime = new TBoundTimeEdit(panel, "BTime", row, "BTIME");
    BDate->hide();
    BTime->hide();

    DateButton = MakeButton(panel, "DateButton", "Event Dates", style::kControlHeight);
    JoinsButton = MakeButton(panel, "JoinsButton", "Joins", style::kControlHeight);
    DeleteBtn = MakeButton(panel, "DeleteBtn", "Delete", style::kControlHeight);
    SaveBtn = MakeButton(panel, "SaveBtn", "Save", style::kControlHeight);
    for (QPushButton* b : {DateButton, JoinsButton, DeleteBtn, SaveBtn}) form->addRow(b);
    OnClick(DateButton, [this] { DateButtonClick(); });
    OnClick(JoinsButton, [this] { JoinsButtonClick(); });
    OnClick(DeleteBtn, [this] { DeleteBtnClick(); });
    OnClick(SaveBtn, [this] { SaveBtnClick(); });

    scroll->setWidget(panel);
    SetBody(scroll);
}

void TMyEventFrm::FormCreate() {
    bEventLoaded = false;
}

// Returning from the dates, joins or deletion keeps the row being edited. The row is loaded again
// when the list chose an event, or when it was closed meanwhile (the deletion closes it).
void TMyEventFrm::FormShow() {
    if (!bEventLoaded || !DoruMod->wMyEvent.Active()) {
        // Done before the row is opened, so the combo already has its items when the row's ETYPE
        // is to be shown.
        ETypeComboEnter();
        AppObj->OpenMyEvent();
        // The dates screen fills in today and the current time only when it finds the row in
        // Insert state.
        if (AppObj->dbState == "Insert") DoruMod->wMyEvent.Append();
        // Has to read dbState before it is cleared below. "Edit" with "ME" offers Delete; "Edit"
        // with another association, or "Insert", does not. When the row is loaded again because it
        // was closed meanwhile, dbState is already empty, so no row is appended and Delete is not
        // offered.
        deleteOffered_ = AppObj->dbState == "Edit" && AppObj->Association == "ME";
        AppObj->dbState.clear();  // taken: later screens do not act on it again
        bEventLoaded = true;
    }
    OfferButtons();
}

// Joins belong to a stored event; Delete only to a stored own event.
void TMyEventFrm::OfferButtons() {
    // Asked at each showing, whereas deleteOffered_ changes only on a load; Delete needs both to
    // be true.
    const bool stored = AppObj->MyEventStored();
    JoinsButton->setEnabled(stored);
    DeleteBtn->setVisible(deleteOffered_ && stored);
}

void TMyEventFrm::ETypeComboEnter() {
    // The types are fetched once and reused for later events. The flag is set last, so if fetching
    // them throws, the next load tries again.
    if (bComboLoaded) return;
    QStringList types;
    for (const std::string& t : AppObj->MyEventTypes()) types << QString::fromStdString(t);
    ETypeCombo->SetItems(types);
    bComboLoaded = true;
}

void TMyEventFrm::SaveBtnClick() {
    AppObj->PostMyEvent(true);  // a refusal or failure stops here with its message
    // Cleared only after the post has succeeded. If it throws, the flag stays set and the editor
    // keeps its row.
    bEventLoaded = false;
    HandOff(*this, screen_names::kMyEventsFrm);
}

void TMyEventFrm::DateButtonClick() {
    HandOff(*this, screen_names::kMyEventDateFrm);
}

void TMyEventFrm::JoinsButtonClick() {
    if (!JoinsButton->isEnabled()) return;
    HandOff(*this, screen_names::kMyEventJoinsFrm);
}

void TMyEventFrm::DeleteBtnClick() {
    // isHidden reports the explicit hiding done by OfferButtons; isVisible would also be false
    // when only a parent is not shown.
    if (DeleteBtn->isHidden()) return;
    HandOff(*this, screen_names::kDelMyEventFrm);
}

void TMyEventFrm::BackBtnClick() {
    DoruMod->wMyEvent.Close();  // what was not saved is dropped
    bEventLoaded = false;
    HandOff(*this, screen_names::kMyEventsFrm);
}
