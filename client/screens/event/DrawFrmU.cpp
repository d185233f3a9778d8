/*
 * Shows the running order of one class round under a strip of choosers. Entering a list refills
 * it; Refresh checks the choice, stores it in AppObj and only then loads and shows the entries. A
 * missing class or round leaves the list as it was.
 */
#include "client/screens/event/DrawFrmU.h"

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

TDrawFrm* DrawFrm = nullptr;

namespace {

// Installs the layout that the constructor later fetches through Body()->layout() to put the list
// under the strip, so it has to run first.
ChooserStrip BuildBody(QWidget* body) {
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ChooserStrip strip = MakeChooserStrip(body, "Draw", "RefreshDrawBtn");
    layout->addWidget(strip.strip);
    return strip;
}

}  // namespace

TDrawFrm::TDrawFrm()
    : THubScreen("Draw Form"), choosers_(nullptr, nullptr, WithoutClass::ClearRounds) {
    const ChooserStrip strip = BuildBody(Body());
    DrawClassCombo = strip.classCombo;
    DrawRoundCombo = strip.roundCombo;
    RefreshDrawBtn = strip.refresh;
    // Replaces the placeholder made with null lists, before the focus handlers below can reach it.
    choosers_ = ClassRoundChoosers(DrawClassCombo, DrawRoundCombo, WithoutClass::ClearRounds);
    DrawList = MakeLineList(Body(), "DrawList");
    Body()->layout()->addWidget(DrawList);

    platform::ui::OnFocusIn(DrawClassCombo, [this] { DrawClassComboEnter(); });
    platform::ui::OnFocusIn(DrawRoundCombo, [this] { DrawRoundComboEnter(); });
    OnClick(RefreshDrawBtn, [this] { RefreshDrawBtnClick(); });
}

void TDrawFrm::FormCreate() {
    AppObj->ReportElapsedTime("TDrawFrm.FormCreate Begin");
}

// The choosers and the list keep what they hold from the last showing.
void TDrawFrm::FormShow() {
    ToolBar().title->setText(QString::fromStdString(AppObj->EName));
    BringToFront();
}

void TDrawFrm::RefreshDrawBtnClick() {
    if (choosers_.CheckSelection()) ShowDraw();
}

void TDrawFrm::ShowDraw() {
    // The entries are read for the class and round held in AppObj, so CheckSelection must have
    // succeeded first.
    ShowLines(DrawList, DrawLines(AppObj->RoundEntries(EntryOrder::Draw)));
}
