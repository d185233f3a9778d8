/*
 * Asks for a yes before the current event is deleted. Showing the screen puts the event's name
 * from AppObj into the title; Yes deletes through AppObj and moves to the event list, while Back
 * returns to the event's editor with nothing deleted.
 */
#include "client/screens/account/DelMyEventFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/Widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDelMyEventFrm* DelMyEventFrm = nullptr;

TDelMyEventFrm::TDelMyEventFrm() : TToolBarScreen("Delete My Event") {
    SetFullWindow(false);
    SetDesignedSize(640, 480);
    // EName is the tool bar's own title label, so the colour and text set through it change the
    // bar.
    EName = ToolBar().title;
    EName->setStyleSheet("color: firebrick;");
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->addStretch(1);
    Question = new QLabel("Delete this event?", body);
    Question->setObjectName("Label1");
    Question->setAlignment(Qt::AlignCenter);
    column->addWidget(Question);
    YesBtn = MakeButton(body, "YesBtn", "Yes", style::kEditHeight);
    column->addWidget(YesBtn, 0, Qt::AlignHCenter);
    column->addStretch(1);
    OnClick(YesBtn, [this] { YesBtnClick(); });
    SetBody(body);
}

void TDelMyEventFrm::FormCreate() {
    AppObj->ReportElapsedTime("TDelMyEventFrm.FormCreate Begin");
}

void TDelMyEventFrm::FormShow() {
    // The name is read on each showing because the screen object can be shown again for another
    // event.
    EName->setText(QString::fromStdString(AppObj->EName));
}

// The editor finds its row closed and loads the next event it is shown for.
void TDelMyEventFrm::YesBtnClick() {
    // The delete runs before the hand-off, so the list is shown after it.
    AppObj->DeleteMyEvent();
    HandOff(*this, screen_names::kMyEventsFrm);
}

void TDelMyEventFrm::BackBtnClick() {
    HandOff(*this, screen_names::kMyEventFrm);
}
