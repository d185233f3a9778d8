/*
 * Lists the people entered in the current event under the event's name. FormShow takes the name
 * from AppObj and has ShowWhosComing read the rows again, so each showing replaces the old lines.
 */
#include "client/screens/event/ComingFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/event/DragList.h"
#include "client/screens/kit/LineList.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TComingFrm* ComingFrm = nullptr;

TComingFrm::TComingFrm() : THubScreen("Who's Coming") {
    RegBackBtn = BackBtn;
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    WhosComingList = MakeLineList(Body(), "WhosComingList");
    layout->addWidget(WhosComingList);
}

void TComingFrm::FormCreate() {
    AppObj->ReportElapsedTime("TComingFrm.FormCreate Begin");
}

void TComingFrm::FormShow() {
    ToolBar().title->setText(QString::fromStdString(AppObj->EName));
    BringToFront();
    ShowWhosComing();
}

void TComingFrm::ShowWhosComing() {
    // ComingLines gives one message line for an empty result, so the list is not left blank.
    ShowLines(WhosComingList, ComingLines(AppObj->WhosComing()));
}
