/*
 * Lists the rows of wMyEvents as panels and opens the event editor on a clicked event or on a new
 * one. The choice travels through AppObj: a click copies the row's key fields and sets dbState to
 * "Edit", New sets it to "Insert", and the editor reads and clears it while loading. Rows
 * recognised by OwnStreamRow appear in gray with a fixed text and cannot be opened. FormShow
 * reloads the list.
 */
#include "client/screens/account/MyEventsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/MyEventRules.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/LayoutGrid.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TMyEventsFrm* MyEventsFrm = nullptr;

namespace {
constexpr int kRowsShown = 5;
constexpr int kPanelHeight = 81;

// The EVENT cell is a variant, so its type is tested first: a null or a value of another type
// gives false, where std::get alone would throw.
bool OwnStreamRow(int recNo) {
    const platform::db::Dataset& events = DoruMod->wMyEvents;
    const QString association = platform::ui::CellText(events, recNo, "ASSOCIATION");
    const platform::db::Value& event = platform::ui::CellValue(events, recNo, "EVENT");
    return std::holds_alternative<int32_t>(event) &&
           IsOwnStreamRow(association.toStdString(), std::get<int32_t>(event));
}
}  // namespace

TMyEventsFrm::TMyEventsFrm() : TMenuScreen("My Events") {
    NewBtn = MakeButton(ToolBar().bar, "NewBtn", "New", 32);
    // Both ends as wide, so the title stays centred.
    ToolBar().left->parentWidget()->setFixedWidth(70);
    ToolBar().right->parentWidget()->setFixedWidth(70);
    ToolBar().right->addWidget(NewBtn);
    OnClick(NewBtn, [this] { NewBtnClick(); });

    MyEventsGrid = new platform::ui::TLayoutGrid(this, "MyEventsGrid", DoruMod->wMyEvents);
    MyEventsGrid->SetPanelHeight(kPanelHeight);
    MyEventsGrid->BuildPanel = [this](QWidget* panel, int) {
        auto* name = new TElidedLabel(panel);  // a long name ends in "..."
        name->setObjectName("ENAME");
        name->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(style::kLinkColour));
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(12, 0, 12, 0);
        row->addWidget(name);
        MyEventsGrid->AddCoveringButton(panel, "MyEventBtn");
    };
    // Text, colour and enabled state are set for both kinds of row, so a panel filled again for
    // another record keeps nothing of the earlier one.
    MyEventsGrid->FillPanel = [](QWidget* panel, int recNo) {
        const bool ownStream = OwnStreamRow(recNo);
        auto* name = panel->findChild<QLabel*>("ENAME");
        name->setText(ownStream ? QString::fromLatin1(kOwnStreamListText)
                                : platform::ui::CellText(DoruMod->wMyEvents, recNo, "ENAME"));
        name->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;")
                                .arg(ownStream ? "gray" : style::kLinkColour));
        if (auto* button = panel->findChild<QAbstractButton*>("MyEventBtn"))
            button->setEnabled(!ownStream);
    };
    MyEventsGrid->OnPanelClick = [this](int recNo) { MyEventBtnClick(recNo); };
    MyEventsGrid->SetRowCount(kRowsShown);
    SetBody(MyEventsGrid);
}

void TMyEventsFrm::FormShow() {
    MyEventsGrid->SetRowCount(kRowsShown);
    AppObj->RefreshMyEvents();
    BringToFront();
    // Has to follow the refresh, as it tests the rows just loaded. With no events the whole grid
    // is hidden, and New on the tool bar remains.
    MyEventsGrid->setVisible(!DoruMod->wMyEvents.IsEmpty());
}

void TMyEventsFrm::MyEventBtnClick(int recNo) {
    platform::db::Dataset& events = DoruMod->wMyEvents;
    // The fields below are read from the current row, so the clicked number must match it: a click
    // for record 4 while the dataset stands on 3 is ignored, rather than opening event 3.
    if (events.RecNo() != recNo || OwnStreamRow(recNo)) return;  // Join's row is not edited
    AppObj->ProducerID = events.FieldByName("ProducerID").AsInteger();
    AppObj->Association = events.FieldByName("Association").AsString();
    AppObj->Event = events.FieldByName("Event").AsInteger();
    AppObj->EName = events.FieldByName("EName").AsString();
    AppObj->dbState = "Edit";
    HandOff(*this, screen_names::kMyEventFrm);
}

void TMyEventsFrm::NewBtnClick() {
    platform::db::Dataset& events = DoruMod->wMyEvents;
    // A new event takes the producer from the list's current row, or 0 when the list is closed or
    // empty.
    AppObj->ProducerID =
        events.Active() && !events.IsEmpty() ? events.FieldByName("ProducerID").AsInteger() : 0;
    AppObj->Association = "ME";
    AppObj->dbState = "Insert";
    HandOff(*this, screen_names::kMyEventFrm);
}
