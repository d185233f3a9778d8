/*
 * Shows the results of the chosen class round as a tree of divisions. The class and round combos
 * fill through choosers_ when they take the focus, and Refresh loads entries only once choosers_
 * accepts the selection. ShowResults then reads the entries from AppObj, has BuildResults lay them
 * out as text and replaces the tree's items. Showing the screen updates just the event name, so
 * the old tree stays until a refresh.
 */
#include "client/screens/event/ResultsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/SharedRequery.h"
#include "client/screens/event/ResultsRules.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/Application.h"
#include "platform/ui/FocusHook.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TResultsFrm* ResultsFrm = nullptr;

TResultsFrm::TResultsFrm()
    : THubScreen("Event Results"), choosers_(nullptr, nullptr, WithoutClass::KeepRounds) {
    ResultsBackBtn = BackBtn;
    EName_Lbl = ToolBar().title;
    EName_Lbl->setObjectName("EName_Lbl");
    EName_Lbl->setFont(QFont("Verdana", 14));

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ChooserStrip strip = MakeChooserStrip(Body(), "Results", "RefreshResultsBtn");
    layout->addWidget(strip.strip);
    ResultsClassCombo = strip.classCombo;
    ResultsRoundCombo = strip.roundCombo;
    RefreshResultsBtn = strip.refresh;
    RefreshResultsBtn->setStyleSheet("color: green;");
    // The member was initialised with null combos because the strip that creates them needs the
    // body first. It must be replaced here, before a focus handler can reach it.
    choosers_ = ClassRoundChoosers(ResultsClassCombo, ResultsRoundCombo, WithoutClass::KeepRounds);

    ResultsView = new QTreeWidget(Body());
    ResultsView->setObjectName("ResultsView");
    ResultsView->setHeaderHidden(true);
    QFont treeFont("Courier New");  // the lines line up by their blanks
    treeFont.setStyleHint(QFont::Monospace);
    treeFont.setFixedPitch(true);
    ResultsView->setFont(treeFont);
    layout->addWidget(ResultsView, 1);

    platform::ui::OnFocusIn(ResultsClassCombo, [this] { ResultsClassComboEnter(); });
    platform::ui::OnFocusIn(ResultsRoundCombo, [this] { ResultsRoundComboEnter(); });
    OnClick(RefreshResultsBtn, [this] { RefreshResultsBtnClick(); });
}

void TResultsFrm::FormShow() {
    EName_Lbl->setText(QString::fromStdString(AppObj->EName));
    BringToFront();
}

void TResultsFrm::RefreshResultsBtnClick() {
    if (choosers_.CheckSelection()) ShowResults();
}

void TResultsFrm::ShowResults() {
    if (!ServiceConnected()) return;  // the tree keeps what it shows
    const std::vector<RoundEntry> entries = AppObj->RoundEntries(EntryOrder::ByResult);
    // BuildResults opens a heading at each change of division, so the entries must arrive grouped
    // by division; the ByResult order is what it relies on.
    const std::vector<ResultsHeading> tree = BuildResults(entries, QLocale());
    // Painting stays off while the items are swapped, so the half-filled tree is not drawn; each
    // path from here must reach the call that turns it on again.
    ResultsView->setUpdatesEnabled(false);
    ResultsView->clear();
    if (entries.empty()) {
        ResultsView->addTopLevelItem(new QTreeWidgetItem(QStringList(kNoResults)));
    }
    for (const ResultsHeading& heading : tree) {
        auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(heading.division)));
        for (const std::string& line : heading.lines) {
            item->addChild(new QTreeWidgetItem(QStringList(QString::fromStdString(line))));
        }
        ResultsView->addTopLevelItem(item);
    }
    ResultsView->setUpdatesEnabled(true);
    ResultsView->expandAll();
    platform::ui::Application::ProcessMessages();
}
