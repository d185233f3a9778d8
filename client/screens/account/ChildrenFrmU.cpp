/*
 * Lists the rows of wChildren as panels showing the name, with the member editor named as the
 * screen behind them. One callback builds a panel's widgets and the other finds them by object
 * name to fill in a record's cells, so both must use the same names. Reload has AppObj refresh the
 * children.
 */
#include "client/screens/account/ChildrenFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/ScreenNames.h"
#include "client/screens/kit/OutsideText.h"
#include "platform/ui/DataLink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TChildrenFrm* ChildrenFrm = nullptr;

namespace {
constexpr int kRowsInView = 10;
}

TChildrenFrm::TChildrenFrm()
    : TAccountListScreen("Children", DoruMod->wChildren, kRowsInView, screen_names::kChildFrm,
                         "ChildrenNav") {
    ChildBackBtn = BackBtn;
    // This renames the base class's own button, so a lookup by object name must use ChildBackBtn
    // on this screen.
    ChildBackBtn->setObjectName("ChildBackBtn");
    ChildrenNav = Navigator;
    SetPanels(
        [](QWidget* panel) {
            auto* row = new QHBoxLayout(panel);
            row->setContentsMargins(12, 0, 12, 0);
            auto* name = new TElidedLabel(panel);  // a long name ends in "..."
            name->setObjectName("Label2");
            name->setStyleSheet(QString("color: %1; font-size: 13pt;").arg(style::kLinkColour));
            row->addWidget(name, 1);
            // Stored with the row, not shown.
            for (const char* hidden : {"ClubLabel", "TeamLabel"}) {
                // These labels must exist although hidden: the fill callback uses the result of
                // findChild without a null check.
                auto* label = new QLabel(panel);
                label->setTextFormat(Qt::PlainText);
                label->setObjectName(hidden);
                label->hide();
            }
        },
        [](QWidget* panel, int recNo) {
            platform::db::Dataset& ds = DoruMod->wChildren;
            // The label built as TElidedLabel is found as a QLabel, so its class must stay derived
            // from QLabel.
            panel->findChild<QLabel*>("Label2")->setText(
                platform::ui::CellText(ds, recNo, "RNAME"));
            panel->findChild<QLabel*>("ClubLabel")
                ->setText(platform::ui::CellText(ds, recNo, "CLUBNAME"));
            panel->findChild<QLabel*>("TeamLabel")
                ->setText(platform::ui::CellText(ds, recNo, "TEAMNAME"));
        });
}

void TChildrenFrm::FormCreate() {
    AppObj->ReportElapsedTime("TChildrenFrm.FormCreate Begin");
    TAccountListScreen::FormCreate();
}

void TChildrenFrm::Reload() {
    AppObj->RefreshChildren();
}
