/*
 * Asks for a yes before the current team is deleted. Showing the screen puts the team's name from
 * AppObj into the title; Yes closes the team dataset, deletes through AppObj and moves to the team
 * list, while Back returns to the team's editor.
 */
#include "client/screens/account/DelMyTeamFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/Widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDelMyTeamFrm* DelMyTeamFrm = nullptr;

TDelMyTeamFrm::TDelMyTeamFrm() : TToolBarScreen("Delete Team") {
    Header = ToolBar().title;
    Header->setObjectName("Header");
    Header->setStyleSheet("color: firebrick;");
    auto* content = new QWidget(Body());
    auto* centre = new QGridLayout(content);
    auto* panel = new QWidget(content);
    auto* column = new QVBoxLayout(panel);
    Label1 = new QLabel("Delete this team?", panel);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    YesBtn = MakeButton(panel, "YesBtn", "Yes", style::kEditHeight);
    column->addWidget(Label1);
    column->addWidget(YesBtn);
    // Centred in the single grid cell, the panel keeps its preferred size instead of stretching
    // over the body.
    centre->addWidget(panel, 0, 0, Qt::AlignCenter);
    SetBody(content);
    OnClick(YesBtn, [this] { YesBtnClick(); });
}

void TDelMyTeamFrm::FormCreate() {
    AppObj->ReportElapsedTime("TDelMyTeamFrm.FormCreate Begin");
}

void TDelMyTeamFrm::FormShow() {
    Header->setText(QString::fromStdString(AppObj->TName));
}

void TDelMyTeamFrm::YesBtnClick() {
    // wTeams is closed first, so the rows loaded before the delete, the deleted team among them,
    // do not stay open behind the list.
    DoruMod->wTeams.Close();
    AppObj->DeleteTeam();
    HandOff(*this, screen_names::kTeamsFrm);
}

void TDelMyTeamFrm::BackBtnClick() {
    HandOff(*this, screen_names::kMyTeamFrm);
}
