/*
 * Shows one class round as drag groups under a strip of choosers. Focus on a list refills it, and
 * Refresh stores the choice in AppObj before ShowDrag reads the round's facts and entries from
 * there. DragLines then turns the rows into text, and a refused choice leaves the old lines
 * standing.
 */
#include "client/screens/event/DragFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/event/DragList.h"
#include "client/screens/kit/LineList.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/FocusHook.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TDragFrm* DragFrm = nullptr;

TDragFrm::TDragFrm()
    : THubScreen("The Drag"), choosers_(nullptr, nullptr, WithoutClass::KeepRounds) {
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ChooserStrip strip = MakeChooserStrip(Body(), "Drag", "RefreshDragBtn");
    layout->addWidget(strip.strip);
    DragClassCombo = strip.classCombo;
    DragRoundCombo = strip.roundCombo;
    RefreshDragBtn = strip.refresh;
    // The chooser has no default constructor and the lists do not exist before the strip is built,
    // so it starts with null lists and is replaced here, before the focus handlers that use it are
    // connected.
    choosers_ = ClassRoundChoosers(DragClassCombo, DragRoundCombo, WithoutClass::KeepRounds);
    DragList = MakeLineList(Body(), "DragList");
    layout->addWidget(DragList);

    platform::ui::OnFocusIn(DragClassCombo, [this] { DragClassComboEnter(); });
    platform::ui::OnFocusIn(DragRoundCombo, [this] { DragRoundComboEnter(); });
    OnClick(RefreshDragBtn, [this] { RefreshDragBtnClick(); });
}

void TDragFrm::FormCreate() {
    AppObj->ReportElapsedTime("TDragFrm.FormCreate Begin");
}

// The choosers and the list keep what they hold from the last showing.
void TDragFrm::FormShow() {
    ToolBar().title->setText(QString::fromStdString(AppObj->EName));
    BringToFront();
}

void TDragFrm::RefreshDragBtnClick() {
    if (choosers_.CheckSelection()) ShowDrag();
}

void TDragFrm::ShowDrag() {
    // No class or round is passed on; ShowDrag relies on CheckSelection having stored them.
    const RoundFacts round = AppObj->GetRoundFacts();
    // The rows must be sorted by the number DragLines compares with tPos: the draw number if
    // drawOrder is set, else the run.
    const auto entries =
        AppObj->RoundEntries(round.drawOrder ? EntryOrder::ByDrawNumber : EntryOrder::ByRun);
    ShowLines(DragList, DragLines(entries, round.drawOrder, round.tPos));
}

std::string TDragFrm::GetDragLabel(int j) {
    return ::GetDragLabel(j);
}
