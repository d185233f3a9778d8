/*
 * Builds the ledger as one scrolling column of filter boxes, event buttons, invoice grid and a
 * note for an empty list, and keeps the four in step. A box click goes through RunBoxRule: the
 * boxes are settled, Reload passes them to AppObj->RefreshInvoices, and ShowGrids then decides
 * what is visible. Both lists read DoruMod's datasets directly, so any test for rows has to come
 * after Reload. Opening a row leaves the choice in AppObj, where Invoice and Path are shared with
 * other screens, and moves on.
 */
#include "client/screens/billing/LedgerFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/LayoutGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using platform::ui::CellKind;
using platform::ui::DbGridColumn;

TLedgerFrm* LedgerFrm = nullptr;

namespace {

constexpr int kEventGridHeight = 200;
constexpr int kEventButtonWidth = 369;
constexpr int kEventButtonHeight = 30;

QCheckBox* MakeBox(QWidget* parent, const char* name, const char* caption, bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

}  // namespace

// DoruMod must exist before this runs, because both lists are bound to its datasets here.
TLedgerFrm::TLedgerFrm() : TMenuScreen("Ledger") {
    ToolBar().title->setText("Ledger Invoices");
    ToolBar().title->setStyleSheet(QString("color: %1;").arg(style::kTitleColour));

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    // Lets the inner widget follow the size of the scroll area, so the stretch factors in the
    // column have spare height to share out.
    ScrollBox->setWidgetResizable(true);
    auto* inside = new QWidget(ScrollBox);
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);

    // The three boxes choose what the grids below list: they lie right above them, in the body's
    // own column.
    auto* boxes = new QWidget(inside);
    boxes->setObjectName("LedgerBoxes");
    boxes->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // at the top, always
    ShowAllCk = MakeBox(boxes, "ShowAllCk", "Show All", true);
    ShowUnpaidCk = MakeBox(boxes, "ShowUnpaidCk", "Show Unpaid", false);
    ShowPaidCk = MakeBox(boxes, "ShowPaidCk", "Show Paid", false);
    auto* boxRow = new QHBoxLayout(boxes);
    boxRow->setContentsMargins(6, 4, 6, 4);
    boxRow->setSpacing(16);
    for (QCheckBox* box : {ShowAllCk, ShowUnpaidCk, ShowPaidCk}) boxRow->addWidget(box);
    boxRow->addStretch(1);
    column->addWidget(boxes);
    // Only a user's click runs a rule; unchecking from code (toggled) runs none.
    QObject::connect(ShowAllCk, &QCheckBox::clicked,
                     platform::ui::GuardedSlot([this] { ShowAllCkClick(); }));
    QObject::connect(ShowUnpaidCk, &QCheckBox::clicked,
                     platform::ui::GuardedSlot([this] { ShowUnpaidCkClick(); }));
    QObject::connect(ShowPaidCk, &QCheckBox::clicked,
                     platform::ui::GuardedSlot([this] { ShowPaidCkClick(); }));

    UnPaidInvoicesLayoutGrid =
        new platform::ui::TLayoutGrid(inside, "UnPaidInvoicesLayoutGrid", DoruMod->wUnpaidInvoices);
    UnPaidInvoicesLayoutGrid->SetPanelHeight(kEventButtonHeight + 10);
    // 200 / (30 + 10) gives 5 rows, which fill the fixed height with no part row left over.
    UnPaidInvoicesLayoutGrid->SetRowCount(kEventGridHeight / (kEventButtonHeight + 10));
    UnPaidInvoicesLayoutGrid->setFixedHeight(kEventGridHeight);
    UnPaidInvoicesLayoutGrid->BuildPanel = [](QWidget* panel, int) {
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(4, 2, 4, 2);
        auto* button = new QPushButton(panel);
        button->setObjectName("UnpaidGridButton");
        button->setFixedSize(kEventButtonWidth, kEventButtonHeight);
        button->setStyleSheet("QPushButton { border: 1px solid #8a94a0; border-radius: 8px; }");
        button->setAttribute(
            Qt::WA_TransparentForMouseEvents);  // the panel's click is the button's
        row->addWidget(button);
        row->addStretch(1);
    };
    UnPaidInvoicesLayoutGrid->FillPanel = [](QWidget* panel, int recNo) {
        // The button is looked up by the object name BuildPanel gave it; the two names must stay
        // the same or the panel is left without a caption.
        if (auto* button = panel->findChild<QPushButton*>("UnpaidGridButton")) {
            // A long name is shortened to the button, whole in the row's tool tip.
            const QString name = platform::ui::CellText(DoruMod->wUnpaidInvoices, recNo, "ENAME");
            // The name gets 369 - 16 = 353 pixels, which leaves a margin inside the button's
            // border.
            const QString shown =
                button->fontMetrics().elidedText(name, Qt::ElideRight, kEventButtonWidth - 16);
            button->setText(LiteralCaption(shown));
            panel->setToolTip(shown == name ? QString() : PlainToolTip(name));
        }
    };
    UnPaidInvoicesLayoutGrid->OnPanelClick = [this](int recNo) { UnpaidGridButtonClick(recNo); };
    column->addWidget(UnPaidInvoicesLayoutGrid);

    std::vector<DbGridColumn> columns;
    DbGridColumn view;
    view.title = "View";
    view.width = 45;
    view.kind = CellKind::Button;
    view.caption = "View";
    // The row argument is dropped: InvoicesGridClick works from the current record of wInvoices,
    // the same way as for a double click.
    view.onClick = [this](int) { InvoicesGridClick(); };
    columns.push_back(view);
    struct Shown {
        const char* field;
        const char* title;
        int width;
        CellKind kind;
        int decimals;
    };
    for (const Shown& s : {Shown{"INVOICE", "INVOICE", 70, CellKind::Text, -1},
                           Shown{"IDATE", "DATE", 95, CellKind::Date, -1},
                           Shown{"IMEMO", "MEMO", 170, CellKind::Text, -1},
                           Shown{"CHARGES", "CHARGES", 80, CellKind::Text, 2},
                           Shown{"PAYMENT", "PAYMENT", 80, CellKind::Text, 2},
                           Shown{"BALANCE", "BALANCE", 80, CellKind::Text, 2},
                           Shown{"PAID", "PAID", 50, CellKind::Check, -1}}) {
        DbGridColumn c;
        c.field = s.field;
        c.title = s.title;
        c.width = s.width;
        c.kind = s.kind;
        c.readOnly = true;
        c.decimals = s.decimals;
        columns.push_back(c);
    }
    InvoicesGrid =
        new platform::ui::TDbGrid(inside, "InvoicesGrid", DoruMod->wInvoices, std::move(columns));
    InvoicesGrid->SetReadOnly(true);
    InvoicesGrid->setStyleSheet("QHeaderView::section { background: slategray; color: white; }");
    InvoicesGrid->OnDoubleClick = [this] { InvoicesGridClick(); };
    column->addWidget(InvoicesGrid, 1);
    EmptyNote = MakeEmptyNote(inside, "LedgerEmptyNote");
    column->addWidget(EmptyNote);
    // Takes the room below the strip and the event buttons while the invoice list is hidden.
    column->addStretch(0);
    // ShowGrids finds the stretch as the column's last item, so whatever is added to the column
    // later must go in before it.
    column_ = column;

    ScrollBox->setWidget(inside);
    SetBody(ScrollBox);
}

// The order follows the fields of LedgerBoxes (all, paid, unpaid), not the order on screen (all,
// unpaid, paid); swapping two of them would still compile.
LedgerBoxes TLedgerFrm::Boxes() const {
    return {ShowAllCk->isChecked(), ShowPaidCk->isChecked(), ShowUnpaidCk->isChecked()};
}

void TLedgerFrm::SetBoxes(const LedgerBoxes& boxes) {
    ShowAllCk->setChecked(boxes.ShowAll);
    ShowPaidCk->setChecked(boxes.ShowPaid);
    ShowUnpaidCk->setChecked(boxes.ShowUnpaid);
}

void TLedgerFrm::CheckShowAllOnly() {
    SetBoxes({true, false, false});
}

// Changes the boxes only; the lists follow at the next Reload, which reads the boxes afresh.
void TLedgerFrm::Arrive(const ScreenArrival& arrival) {
    if (arrival.showAllOnly) CheckShowAllOnly();
}

// All three flags can be false: clicking a checked box unchecks it, and the rule checks no other
// in its place.
void TLedgerFrm::Reload() {
    const LedgerBoxes boxes = Boxes();
    AppObj->RefreshInvoices(boxes.ShowAll, boxes.ShowPaid, boxes.ShowUnpaid);
}

// A closed dataset counts as having no rows, and Active is tested first so that IsEmpty is asked
// of an open one only.
static bool HasRows(const platform::db::Dataset& dataset) {
    return dataset.Active() && !dataset.IsEmpty();
}

// An invoice list that finds nothing gives its place to the line saying so.
void TLedgerFrm::ShowGrids(const LedgerGrids& grids) {
    // Kept apart from the grid's visibility because the note needs it too: under "Show Unpaid" the
    // grid is hidden even when wInvoices has rows, and then no note appears either.
    const bool invoiceRows = HasRows(DoruMod->wInvoices);
    const bool invoices = grids.Invoices && invoiceRows;
    UnPaidInvoicesLayoutGrid->setVisible(grids.Events);
    InvoicesGrid->setVisible(invoices);
    ShowEmptyNote(EmptyNote,
                  QString::fromStdString(LedgerEmptyNote(Boxes(), grids.Events, invoiceRows)));
    // The grid has stretch 1. While it is hidden the last item takes that share, so the boxes and
    // event buttons stay at the top instead of spreading over the free height.
    column_->setStretch(column_->count() - 1, invoices ? 0 : 1);
}

// The first display goes by rows alone, not by the boxes: with "Show Paid" still checked, the
// event buttons come back if wUnpaidInvoices has rows.
void TLedgerFrm::FormShow() {
    Reload();
    ShowGrids(GridsOnShow(HasRows(DoruMod->wUnpaidInvoices), HasRows(DoruMod->wInvoices)));
    BringToFront();
}

// Qt has already flipped the clicked box when this runs. With "Show All" checked, a click on "Show
// Paid" makes Boxes() all and paid; the rule leaves paid alone. Reload must come after SetBoxes,
// since it reads the boxes, and before the row test, which needs the new rows.
void TLedgerFrm::RunBoxRule(LedgerBox box) {
    SetBoxes(BoxesAfterClick(box, Boxes()));
    Reload();
    ShowGrids(GridsAfterRule(box, HasRows(DoruMod->wUnpaidInvoices)));
}

// Serves both the "View" button and a double click. With no rows, Invoice is set to 0 so that a
// number left by an earlier choice cannot be opened; the -1 set by UnpaidGridButtonClick is turned
// away by the same test.
void TLedgerFrm::InvoicesGridClick() {
    platform::db::Dataset& invoices = DoruMod->wInvoices;
    if (HasRows(invoices))
        DoruMod->wInvoicesAfterScroll(invoices);
    else
        AppObj->Invoice = 0;
    if (AppObj->Invoice <= 0) {
        platform::ui::Dialogs::ShowMessage("No Invoice to Open!");
        return;
    }
    AppObj->Path = screen_names::kLedgerFrm;
    HandOff(*this, screen_names::kInvoiceFrm);
}

// An event button stands for open lines without an invoice number, hence Invoice = -1. The dataset
// has to be moved to the clicked row before its fields are read, and the three values are copied
// out, so later moves of the dataset do not change what ShowOpenLines was given.
void TLedgerFrm::UnpaidGridButtonClick(int recNo) {
    platform::db::Dataset& events = DoruMod->wUnpaidInvoices;
    AppObj->Invoice = -1;
    events.MoveTo(recNo);
    const int producer = events.FieldByName("PRODUCERID").AsInteger();
    const int event = events.FieldByName("EVENT").AsInteger();
    const std::string association = events.FieldByName("ASSOCIATION").AsString();
    AppObj->Path = screen_names::kLedgerFrm;
    ShowOpenLines(*this, producer, event, association);
}
