/*
 * Builds the header band and journal grid common to the invoice screens and carries their edits to
 * the database. A changed cell marks the row, a zero timer then posts it, and a changed quantity
 * also recalculates the charge and reloads the lines through the derived screen. Leaving the
 * screen posts whatever is still pending. The buttons copy this screen's event into AppObj before
 * handing off, because the next screens read it from there. Deleting a line finds it again by its
 * key, since posting may reload the rows.
 */
#include "client/screens/billing/InvoiceHeader.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/InvoiceMath.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/OncePerPress.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using platform::ui::CellKind;
using platform::ui::DbGridColumn;

namespace {

constexpr int kHeaderHeight = 144;
constexpr int kHorseLength = 60;

// A line the user may not delete offers no "X".
bool OffersDelete(const platform::db::Dataset& journal, int recNo) {
    // Reads from the given row, not the current one, so the grid can ask about any row while it
    // draws.
    auto cell = [&](const char* field) -> const platform::db::Value& {
        return platform::ui::CellValue(journal, recNo, field);
    };
    return MayDeleteLine(cell("FIXED"), cell("PAID"), cell("DEBIT"), cell("PMTTYPE"));
}

bool ValidQuantity(const platform::db::Value& quantity) {
    // A null or a value of another type gives no int32_t and is refused as well. With limits of 1
    // and 9999, 0 and 10000 fail while 1 and 9999 pass.
    const auto* count = std::get_if<int32_t>(&quantity);
    return count != nullptr && *count >= kMinQuantity && *count <= kMaxQuantity;
}

}  // namespace

TInvoiceScreenForm::TInvoiceScreenForm() : TToolBarScreen("Invoice") {
    ENameFld = MakeEdit(ToolBar().bar, "ENameFld", style::kControlHeight);
    ENameFld->hide();

    auto* content = new QWidget(this);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(8, 4, 8, 4);

    auto* header = new QWidget(content);
    header->setObjectName("HeaderBand");
    header->setFixedHeight(kHeaderHeight);
    auto* band = new QHBoxLayout(header);
    auto* fields = new QGridLayout();
    band->addLayout(fields);
    auto addField = [&](int row, const char* caption, const char* name) {
        fields->addWidget(new QLabel(caption, header), row, 0);
        QLineEdit* edit = MakeEdit(header, name, style::kControlHeight);
        edit->setReadOnly(true);  // the header shows; nothing typed here is kept
        fields->addWidget(edit, row, 1);
        return edit;
    };
    DateFld = addField(0, "Date:", "DateFld");
    InvoiceFld = addField(1, "Invoice:", "InvoiceFld");
    BalanceFld = addField(2, "Balance:", "BalanceFld");

    Status = new QLabel(header);
    Status->setTextFormat(Qt::PlainText);
    Status->setObjectName("Status");
    Status->setStyleSheet(
        QString("color: %1; font-weight: bold; font-size: 16pt;").arg(style::kTitleColour));
    band->addWidget(Status, 1, Qt::AlignCenter);

    auto* buttons = new QVBoxLayout();
    band->addLayout(buttons);
    AddBtn = MakeButton(header, "AddBtn", "Add to Invoice", style::kControlHeight);
    PayBtn = MakeButton(header, "PayBtn", "Pay Invoice", style::kControlHeight);
    DelInvoiceBtn = MakeButton(header, "DelInvoiceBtn", "Delete Invoice", style::kControlHeight);
    for (QPushButton* button : {AddBtn, PayBtn, DelInvoiceBtn}) buttons->addWidget(button);
    outer->addWidget(header);

    std::vector<DbGridColumn> columns;
    // Room for the delete column and the nine data columns. The helper below returns a pointer
    // into this vector, which a reallocation would leave dangling.
    columns.reserve(10);
    DbGridColumn del;
    del.title = "Delete";
    del.width = 64;
    del.kind = CellKind::Button;
    del.caption = "X";
    // Asked row by row, so one grid can show the "X" on some lines and leave it out on others.
    del.shown = OffersDelete;
    del.onClick = [this](int recNo) { DelButtonClick(recNo); };
    columns.push_back(del);
    // Returns the column just added so the caller can set the extras, such as a length or
    // decimals, that few columns need.
    auto column = [&](const char* field, const char* title, int width, CellKind kind, bool readOnly,
                      bool centred) {
        DbGridColumn c;
        c.field = field;
        c.title = title;
        c.width = width;
        c.kind = kind;
        c.readOnly = readOnly;
        c.centred = centred;
        columns.push_back(c);
        return &columns.back();
    };
    column("RNAME", "NAME", 120, CellKind::Text, true, false);
    column("HORSE", "HORSE", 100, CellKind::Text, false, false)->maxLength = kHorseLength;
    column("MEMO", "MEMO", 150, CellKind::Text, true, false);
    column("LOC", "LOC", 50, CellKind::Text, true, true);
    column("DGROUP", "DRAW", 70, CellKind::Text, true, false);
    column("CARRY", "CARRY", 55, CellKind::Check, false, true);
    DbGridColumn* qty = column("QTY", "QTY", 50, CellKind::Integer, false, true);
    qty->minimum = kMinQuantity;
    qty->maximum = kMaxQuantity;
    column("DEBIT", "DEBIT", 80, CellKind::Text, true, false)->decimals = 2;
    column("CREDIT", "CREDIT", 80, CellKind::Text, true, false)->decimals = 2;

    platform::db::Dataset& journal = DoruMod->wJournal;
    wJournalGrid = new platform::ui::TDbGrid(content, "wJournalGrid", journal, std::move(columns));
    wJournalGrid->setStyleSheet("QHeaderView::section { background: slategray; color: white; }");
    wJournalGrid->setWordWrap(true);
    outer->addWidget(wJournalGrid, 1);
    SetBody(content);

    // An edited cell goes to the server as soon as the edit has ended (not inside the grid's own
    // write), so nothing typed is lost when the screen is left.
    journalEdits_ = journal.Listen([this](platform::db::DataChange change, int field) {
        // Moves between rows, reloads and the like are no edits and must not trigger a post.
        if (change != platform::db::DataChange::FieldChanged) return;
        // Also while the screen is being left: its hide posts the row with the new charge.
        if (field >= 0 && field == DoruMod->wJournal.FieldIndex("QTY")) quantityEdited_ = true;
        // While hidden no post is queued, because FormHide posts directly.
        if (!isVisible()) return;
        // A zero timer waits until the current event is finished. Several edits may queue several
        // calls; the first posts the row and the later ones find it out of Edit and return. With
        // this as context, a call still queued when the form is destroyed is dropped.
        QTimer::singleShot(0, this, platform::ui::GuardedSlot([this] { PostPendingEdit(); }));
    });

    OnWritingClick(AddBtn, [this] { AddBtnClick(); });
    OnWritingClick(PayBtn, [this] { PayBtnClick(); });
    OnClick(DelInvoiceBtn, [this] { DelInvoiceBtnClick(); });
}

TInvoiceScreenForm::~TInvoiceScreenForm() = default;

void TInvoiceScreenForm::Arrive(const ScreenArrival& arrival) {
    // An arrival without an event, such as a return from another screen, keeps the event already
    // shown.
    if (!arrival.event) return;
    ProducerID = arrival.event->ProducerID;
    Event = arrival.event->Event;
    Association = arrival.event->Association;
}

void TInvoiceScreenForm::SetStatus(const std::string& text) {
    Status->setText(QString::fromStdString(text));
}
void TInvoiceScreenForm::SetPayVisible(bool visible) {
    PayBtn->setVisible(visible);
}
void TInvoiceScreenForm::SetAddVisible(bool visible) {
    AddBtn->setVisible(visible);
}
void TInvoiceScreenForm::SetDeleteVisible(bool visible) {
    DelInvoiceBtn->setVisible(visible);
}

// A cell still being typed in goes into the row first (a refused text is said and changes
// nothing), so the charge below follows the quantity however the edit ends.
void TInvoiceScreenForm::TakeOpenCell() {
    const QModelIndex index = wJournalGrid->currentIndex();
    if (!index.isValid()) return;
    QLineEdit* editor = nullptr;
    // The grid's open editor is a direct child of its viewport. The test is isHidden and not
    // isVisible, because the latter is also false for an open editor whose form is already hidden,
    // and the typed text would then be missed in FormHide.
    for (QLineEdit* child :
         wJournalGrid->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden()) editor = child;
    }
    // This write raises the journal's change notice, so quantityEdited_ is already set when
    // PostPendingEdit looks at it.
    if (editor != nullptr) wJournalGrid->SetCellText(index.row(), index.column(), editor->text());
}

// A new quantity of a line with a unit price changes its charge, and so the totals shown. A
// quantity that is not a whole number from 1 to 9999 is refused: the line keeps its old one.
void TInvoiceScreenForm::PostPendingEdit() {
    TakeOpenCell();
    platform::db::Dataset& journal = DoruMod->wJournal;
    // Must follow TakeOpenCell, which may be what puts the row into Edit.
    if (journal.State() != platform::db::DatasetState::Edit) return;
    // Read and cleared in one step, before any way out below, so that a refused quantity does not
    // mark the next edit of another line.
    const bool quantity = std::exchange(quantityEdited_, false);
    if (quantity) {
        if (!ValidQuantity(journal.FieldByName("QTY").AsValue())) {
            // Cancel drops every unposted change of the row, not only the quantity. It comes
            // before the message so that a post queued earlier, running while the dialog is open,
            // finds nothing to do.
            journal.Cancel();
            platform::ui::Dialogs::ShowMessage(kQuantityRefused);
            return;
        }
        // Without a result, as for a line with no unit price, CREDIT stays as it is and only the
        // quantity is posted.
        if (const auto charge = ChargeForQuantity(journal.FieldByName("PRICE").AsValue(),
                                                  journal.FieldByName("QTY").AsValue()))
            journal.FieldByName("CREDIT").SetCurrency(*charge);
    }
    journal.Post();
    // Only after the post, since the reload reads the stored lines. Edits of the animal or the
    // carry mark change no total and skip it.
    if (quantity) ReloadLines();
}

void TInvoiceScreenForm::FormHide() {
    PostPendingEdit();
}

void TInvoiceScreenForm::CopyEventToApp() const {
    // AppObj holds one event for the whole program, and another screen may have loaded a different
    // one since this screen opened.
    AppObj->ProducerID = ProducerID;
    AppObj->Event = Event;
    AppObj->Association = Association;
}

void TInvoiceScreenForm::AddBtnClick() {
    CopyEventToApp();
    AppObj->Invoice = -1;
    // If the event cannot be loaded, the user stays on this screen.
    if (!AppObj->GetEvent()) return;
    HandOffToRegistrationUnticked(*this);
}

void TInvoiceScreenForm::PayBtnClick() {
    CopyEventToApp();
    // ScreenName lets the payment screen return to whichever derived invoice screen opened it.
    ShowReturningTo(*this, screen_names::kPaymentFrm, ScreenName());
}

// Confirming removes the open lines of the event put into AppObj here: this screen's event.
void TInvoiceScreenForm::DelInvoiceBtnClick() {
    CopyEventToApp();
    HandOff(*this, screen_names::kDeleteInvoiceFrm);
}

// The line is taken by its key before a pending edit is posted: a new quantity reloads the
// lines, and the current row would then be another line.
void TInvoiceScreenForm::DelButtonClick(int recNo) {
    platform::db::Dataset& journal = DoruMod->wJournal;
    // Example: the "X" is pressed on row 3 with a quantity still pending. The post reloads the
    // lines and this one lands on row 2; Locate finds it by REC, and RecNo then gives 2. A line
    // with a null key could not be found again, so it is left alone.
    const platform::db::Value rec = platform::ui::CellValue(journal, recNo, "REC");
    if (std::holds_alternative<std::monostate>(rec) || !OffersDelete(journal, recNo)) return;
    PostPendingEdit();
    if (!journal.Active() || !journal.Locate({"REC"}, {rec})) return;  // gone with the reload
    // Asked a second time because the reload may have brought newer values, for instance a line
    // paid in the meantime.
    if (!OffersDelete(journal, journal.RecNo())) {
        platform::ui::Dialogs::ShowMessage(kLineNotDeletable);
        return;
    }
    // Locate has made the line current, and the confirmation takes the current line when it is
    // shown; nothing may move the row in between.
    ShowReturningTo(*this, screen_names::kDeleteJournalRecFrm, ScreenName());
}

void TInvoiceScreenForm::BackBtnClick() {
    HandOff(*this, screen_names::kLedgerFrm);
}

void TInvoiceScreenForm::SetHorsesOn(int ProducerID_, const std::string& Association_, int Event_) {
    // Three outcomes: true shows the column, false hides it, and no answer leaves it alone.
    if (const std::optional<bool> on = AppObj->HorsesOn(ProducerID_, Association_, Event_))
        wJournalGrid->SetColumnVisible("HORSE", *on);
}

void TInvoiceScreenForm::ApplyLayout(bool paid) {
    // Named by its title, since the button column has no field; the others go by field name.
    wJournalGrid->SetColumnVisible("Delete", !paid);
    wJournalGrid->SetColumnVisible("DGROUP", paid);
    wJournalGrid->SetColumnVisible("LOC", paid);
    for (const char* field : {"HORSE", "QTY", "CARRY"})
        wJournalGrid->SetColumnReadOnly(field, paid);
}

void TInvoiceScreenForm::ApplyOpenLineLayout() {
    ApplyLayout(false);
}
void TInvoiceScreenForm::ApplyPaidLayout() {
    ApplyLayout(true);
}
