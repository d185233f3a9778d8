/*
 * Lists the rows of wAnimals as panels and names the animal editor as the screen behind them. The
 * constructor hands the base class two callbacks: one builds the widgets of a panel, the other
 * fills them from a given record. The two share nothing but the widgets' object names, so a
 * renamed widget must change in both. Reload has AppObj refresh the animals.
 */
#include "client/screens/account/AnimalsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/ScreenNames.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/DataLink.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TAnimalsFrm* AnimalsFrm = nullptr;

namespace {
constexpr int kRowsInView = 8;
constexpr int kOrderWidth = 60;
}  // namespace

TAnimalsFrm::TAnimalsFrm()
    : TAccountListScreen("Animals", DoruMod->wAnimals, kRowsInView, screen_names::kAnimalFrm,
                         "CrittersNav") {
    CrittersNav = Navigator;
    Button2 = MakeButton(ToolBar2, "Button2", "+", style::kControlHeight);
    ToolBar2->layout()->addWidget(Button2);
    Button2->hide();
    OnClick(Button2, [this] { Button2Click(); });
    // The first callback sets layout and looks without touching data; the second takes a record
    // number and writes that row's cells into the panel.
    SetPanels(
        [](QWidget* panel) {
            auto* row = new QHBoxLayout(panel);
            row->setContentsMargins(12, 0, 12, 0);
            auto* order = new QLabel(panel);
            order->setTextFormat(Qt::PlainText);
            order->setObjectName("OrderLabel");
            order->setFixedWidth(kOrderWidth);
            auto* name = new TElidedLabel(panel);  // a long name ends in "..."
            name->setObjectName("NameLabel");
            name->setStyleSheet(QString("color: %1; font-size: 13pt;").arg(style::kLinkColour));
            auto* goRight = new QCheckBox("Go Right", panel);
            goRight->setObjectName("CheckBox1");
            // Disabled because the box just displays GORIGHT; a click on it could not reach the
            // dataset.
            goRight->setEnabled(false);
            row->addWidget(order);
            // Stretch 1 gives the name the width left over by the fixed order column and the check
            // box.
            row->addWidget(name, 1);
            row->addWidget(goRight);
        },
        [](QWidget* panel, int recNo) {
            platform::db::Dataset& ds = DoruMod->wAnimals;
            panel->findChild<QLabel*>("OrderLabel")
                ->setText(platform::ui::CellText(ds, recNo, "HORDER"));
            panel->findChild<QLabel*>("NameLabel")
                ->setText(platform::ui::CellText(ds, recNo, "HORSE"));
            const auto& goRight = platform::ui::CellValue(ds, recNo, "GORIGHT");
            // The type is tested first because std::get throws on a variant holding something
            // else. A cell without a bool, such as an empty one, therefore shows unticked.
            panel->findChild<QCheckBox*>("CheckBox1")
                ->setChecked(std::holds_alternative<bool>(goRight) && std::get<bool>(goRight));
        });
}

void TAnimalsFrm::FormCreate() {
    AppObj->ReportElapsedTime("TAnimalsFrm.FormCreate Begin");
    TAccountListScreen::FormCreate();
}

void TAnimalsFrm::Reload() {
    AppObj->RefreshAnimals();
}

void TAnimalsFrm::Button2Click() {
    ShowEditor();
}
