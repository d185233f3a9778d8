/*
 * Shows a run of consecutive dataset rows in a fixed set of panels: slot s shows row top_ + s. The
 * scroll bar, the wheel and dataset changes move top_ and then go through Refill, which clamps it,
 * sets the bar, builds panels not built yet and fills those that have a row. Clicks on a panel or
 * on its covering button meet in PanelClicked, which turns the slot back into a row and moves the
 * dataset there before the screen's handler runs.
 */
#include "platform/ui/LayoutGrid.h"

#include "platform/ui/Guard.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace platform::ui {

TLayoutGrid::TLayoutGrid(QWidget* parent, const char* name, Dataset& dataset)
    : QWidget(parent),
      dataset_(dataset),
      area_(new QWidget(this)),
      column_(new QVBoxLayout(area_)),
      bar_(new QScrollBar(Qt::Vertical, this)),
      link_(dataset, [this](DataChange change, int) { Changed(change); }) {
    setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(area_, 1);
    row->addWidget(bar_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    bar_->setSingleStep(1);
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != top_) ScrollTo(value);
    });
    // BuildPanel cannot be set yet, so these panels start empty and get their widgets in a later
    // Refill.
    Rebuild();
}

QSize TLayoutGrid::sizeHint() const {
    return QSize(300, rowsInView_ * panelHeight_);
}

void TLayoutGrid::SetRowCount(int rowsInView) {
    rowsInView = std::max(1, rowsInView);
    if (rowsInView == rowsInView_ && !slots_.empty()) return;
    rowsInView_ = rowsInView;
    Rebuild();
}

void TLayoutGrid::SetPanelHeight(int pixels) {
    panelHeight_ = std::max(1, pixels);
    for (QFrame* slot : slots_) slot->setFixedHeight(panelHeight_);
    setMinimumHeight(0);
    updateGeometry();
}

QWidget* TLayoutGrid::Panel(int slot) const {
    return slot >= 0 && slot < SlotCount() ? slots_[static_cast<size_t>(slot)] : nullptr;
}

void TLayoutGrid::Rebuild() {
    // Deleting a panel also takes it out of the layout. The loop below removes what is left, the
    // stretch, which would otherwise stay above the new panels.
    for (QFrame* slot : slots_) delete slot;
    slots_.clear();
    while (QLayoutItem* item = column_->takeAt(0)) delete item;
    for (int i = 0; i < rowsInView_; ++i) {
        auto* panel = new QFrame(area_);
        panel->setObjectName(QStringLiteral("RecordPanel%1").arg(i));
        panel->setFixedHeight(panelHeight_);
        panel->installEventFilter(this);
        column_->addWidget(panel);
        slots_.push_back(panel);
    }
    column_->addStretch(1);
    updateGeometry();
    Refill();
}

QAbstractButton* TLayoutGrid::AddCoveringButton(QWidget* panel, const char* name) {
    auto* button = new QPushButton(panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(panel->rect());
    button->raise();
    // The slot is fixed here, the row only at the click, so the button stays right after
    // scrolling. A widget that is not one of the panels gives -1, which PanelClicked ignores.
    const auto found = std::find(slots_.begin(), slots_.end(), panel);
    const int slot = found == slots_.end() ? -1 : static_cast<int>(found - slots_.begin());
    connect(button, &QPushButton::clicked, this, [this, slot] { PanelClicked(slot); });
    return button;
}

bool TLayoutGrid::eventFilter(QObject* watched, QEvent* event) {
    auto* panel = qobject_cast<QFrame*>(watched);
    const auto found = panel ? std::find(slots_.begin(), slots_.end(), panel) : slots_.end();
    if (found != slots_.end()) {
        if (event->type() == QEvent::Resize) {
            // Covering buttons keep the panel's size and stay over its other widgets.
            for (QPushButton* b : panel->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
                if (b->isFlat()) {
                    b->setGeometry(panel->rect());
                    b->raise();
                }
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            PanelClicked(static_cast<int>(found - slots_.begin()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TLayoutGrid::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units, positive away from the user: +120 at top row 6 scrolls to row 5.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) ScrollTo(top_ - notches);
    event->accept();
}

int TLayoutGrid::SlotOf(int recNo) const {
    const int slot = recNo - top_;
    const int rows = dataset_.Active() ? dataset_.RecordCount() : 0;
    return recNo >= 0 && recNo < rows && slot >= 0 && slot < SlotCount() ? slot : -1;
}

void TLayoutGrid::ScrollTo(int topRow) {
    const int rows = dataset_.Active() ? dataset_.RecordCount() : 0;
    // The last page stays full: 12 rows with 5 in view allow top rows 0 to 7, and 3 rows allow
    // only 0.
    top_ = std::clamp(topRow, 0, std::max(0, rows - rowsInView_));
    Refill();
}

void TLayoutGrid::Refill() {
    const int rows = dataset_.Active() ? dataset_.RecordCount() : 0;
    top_ = std::clamp(top_, 0, std::max(0, rows - rowsInView_));
    {
        // Without the blocker, a shrinking range could make the bar report its old position, cut
        // to the new range, and the connected ScrollTo would overwrite top_ in the middle of this
        // refill.
        const QSignalBlocker quiet(bar_);
        bar_->setRange(0, std::max(0, rows - rowsInView_));
        bar_->setPageStep(rowsInView_);
        bar_->setValue(top_);
    }
    bar_->setVisible(rows > rowsInView_);
    for (int slot = 0; slot < SlotCount(); ++slot) {
        QFrame* panel = slots_[static_cast<size_t>(slot)];
        // Built on first showing, so the factory may be set after the grid was made.
        if (BuildPanel && !panel->property("built").toBool()) {
            // Marked before the call, so a BuildPanel that leads back into Refill does not build
            // the same panel twice.
            panel->setProperty("built", true);
            BuildPanel(panel, slot);
        }
        const int recNo = top_ + slot;
        const bool used = recNo < rows;
        panel->setVisible(used);
        if (used && FillPanel) FillPanel(panel, recNo);
    }
}

void TLayoutGrid::KeepCurrentInView() {
    const int current = dataset_.Active() ? dataset_.RecNo() : -1;
    if (current < 0) return;
    // Scrolls no further than needed: with 5 in view and top row 0, current row 7 gives top row 3,
    // which puts it in the last slot.
    if (current < top_)
        top_ = current;
    else if (current >= top_ + rowsInView_)
        top_ = current - rowsInView_ + 1;
}

void TLayoutGrid::Changed(DataChange change) {
    switch (change) {
        // This change neither scrolls nor refills, so the panels keep what they show.
        case DataChange::UpdateRecord:
            return;
        case DataChange::Opened:
        case DataChange::Closed:
            top_ = 0;
            break;
        default:
            break;
    }
    KeepCurrentInView();
    Refill();
}

void TLayoutGrid::PanelClicked(int slot) {
    const int recNo = top_ + slot;
    if (slot < 0 || !dataset_.Active() || recNo >= dataset_.RecordCount()) return;
    Guard([&] {
        if (dataset_.RecNo() != recNo) dataset_.MoveTo(recNo);
        // The row is compared again because the move may not have ended on it; the handler runs
        // only when the clicked row is really current.
        if (dataset_.RecNo() == recNo && OnPanelClick) OnPanelClick(recNo);
    });
}

void TLayoutGrid::ClickRow(int recNo) {
    if (!dataset_.Active() || recNo < 0 || recNo >= dataset_.RecordCount()) return;
    // Near the end ScrollTo stops short, so the slot is looked up again: row 18 of 20 with 5 in
    // view gives top row 15 and slot 3.
    if (SlotOf(recNo) < 0) ScrollTo(recNo);
    PanelClicked(SlotOf(recNo));
}

}  // namespace platform::ui
