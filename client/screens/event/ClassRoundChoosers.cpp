/*
 * Fills two linked lists, classes and the rounds of the chosen class, and turns the user's choice
 * into AppObj's EClass and ERound. A screen calls the two Enter methods when a list gets the
 * focus, then CheckSelection before it loads rows. RoundComboEnter also writes EClass, so AppObj
 * can change before the choice is confirmed. MakeChooserStrip builds the controls, and the chooser
 * object only borrows the two lists.
 */
#include "client/screens/event/ClassRoundChoosers.h"

#include "client/core/AppUnits.h"
#include "client/screens/event/DragList.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Style.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Refills a list with its updates suspended; no item stays chosen, as the lists start out.
template <class Items, class Text>
void Refill(QComboBox* combo, const Items& items, Text text) {
    combo->setUpdatesEnabled(false);
    combo->clear();
    for (const auto& item : items) combo->addItem(QString::fromStdString(text(item)));
    // Qt selects the first item added to an empty combo box. Without this reset, CheckSelection
    // would accept a class or round that nobody picked.
    combo->setCurrentIndex(-1);
    combo->setUpdatesEnabled(true);
}

}  // namespace

ClassRoundChoosers::ClassRoundChoosers(QComboBox* classCombo, QComboBox* roundCombo,
                                       WithoutClass withoutClass)
    : classCombo_(classCombo), roundCombo_(roundCombo), withoutClass_(withoutClass) {}

// The index is tested, not the text alone, so that a list with nothing chosen gives an empty
// string.
std::string ClassRoundChoosers::ChosenClass() const {
    return classCombo_->currentIndex() >= 0 ? classCombo_->currentText().toStdString()
                                            : std::string();
}

void ClassRoundChoosers::ClassComboEnter() {
    Refill(classCombo_, AppObj->RaceClasses(), [](const std::string& c) { return c; });
}

void ClassRoundChoosers::RoundComboEnter() {
    const std::string chosen = ChosenClass();
    // Leaves both the round list and AppObj's EClass as they were; a class stored earlier stays in
    // force.
    if (withoutClass_ == WithoutClass::KeepRounds && chosen.empty()) return;
    AppObj->EClass = chosen;
    // The refill drops the chosen round, so a round has to be picked again after each visit to
    // this list.
    Refill(roundCombo_, AppObj->ClassRounds(AppObj->EClass), RoundItemText);
}

// EClass is cleared first, so a check without a class leaves it empty. With a class but no round,
// EClass holds the class and ERound keeps its former value.
bool ClassRoundChoosers::CheckSelection() {
    AppObj->EClass.clear();
    std::string roundText;
    if (classCombo_->currentIndex() >= 0) {
        AppObj->EClass = classCombo_->currentText().toStdString();
        if (roundCombo_->currentIndex() >= 0) {
            const std::string item = roundCombo_->currentText().toStdString();
            // For "2 Short Go" the text up to the blank is "2", and ERound becomes 2. An item that
            // does not start with a number makes RoundNumberOf throw before the message is
            // reached.
            roundText = item.substr(0, item.find(' '));
            AppObj->ERound = RoundNumberOf(item);
        }
    }
    if (!AppObj->EClass.empty() && !roundText.empty()) return true;
    platform::ui::Dialogs::ShowMessage("Choose a Class and Round!");
    return false;
}

void ClassRoundChoosers::Clear() {
    classCombo_->clear();
    roundCombo_->clear();
}

// The returned pointers own nothing: the strip belongs to parent and the controls to the strip.
// The caller still has to place the strip in a layout.
ChooserStrip MakeChooserStrip(QWidget* parent, const std::string& prefix, const char* refreshName) {
    ChooserStrip s;
    s.strip = new QWidget(parent);
    s.strip->setObjectName(QString::fromStdString(prefix + "ChooserStrip"));
    s.strip->setFixedHeight(kChooserStripHeight);

    auto* classLabel = new QLabel("Class", s.strip);
    auto* roundLabel = new QLabel("Round", s.strip);
    s.classCombo = new QComboBox(s.strip);
    s.classCombo->setObjectName(QString::fromStdString(prefix + "ClassCombo"));
    s.roundCombo = new QComboBox(s.strip);
    s.roundCombo->setObjectName(QString::fromStdString(prefix + "RoundCombo"));
    for (QComboBox* combo : {s.classCombo, s.roundCombo}) {
        ElideItems(combo);
        combo->setFixedHeight(style::kControlHeight);
        combo->setMinimumWidth(220);
        // The width does not depend on the longest item, so refilling a list cannot shift the
        // controls beside it.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    s.refresh = new QPushButton("Refresh", s.strip);
    s.refresh->setObjectName(refreshName);
    s.refresh->setAutoDefault(false);
    s.refresh->setFixedHeight(style::kControlHeight);

    auto* grid = s.grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->addWidget(classLabel, 0, 0);
    grid->addWidget(roundLabel, 0, 1);
    grid->addWidget(s.classCombo, 1, 0);
    grid->addWidget(s.roundCombo, 1, 1);
    grid->addWidget(s.refresh, 1, 2);

    auto* row = new QHBoxLayout(s.strip);
    row->setContentsMargins(12, 8, 12, 8);
    row->addLayout(grid);
    row->setAlignment(grid, Qt::AlignVCenter);  // labels stay right above their lists
    row->addStretch(1);
    return s;
}
