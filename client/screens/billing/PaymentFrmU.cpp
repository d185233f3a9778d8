/*
 * Lays out an electronic cheque, fills it from AppObj and sends it for payment. FormShow must run
 * before PayByCheck: it records what the user is shown, namely the amount, the journal lines and
 * whether the account number is still a mask. PayByCheck gathers the edits and that record into a
 * ChequePayment, and the result of AppObj->PayByCheck decides whether the form stays open or the
 * ledger follows.
 */
#include "client/screens/billing/PaymentFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/BillingRules.h"
#include "client/core/DoruModU.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/Formats.h"
#include "client/screens/kit/OncePerPress.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "platform/db/Dataset.h"
#include "platform/os/Clock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <variant>

TPaymentFrm* PaymentFrm = nullptr;

namespace {

// The company that runs the service, to whose order the cheque is made out.
constexpr const char* kPayee = "Tavrolan";

// The two overloads go opposite ways: this one from stored text to the widgets, the other from an
// edit back to std::string.
QString Text(const std::string& s) {
    return QString::fromStdString(s);
}
std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

TPaymentFrm::TPaymentFrm() : TToolBarScreen("Pay Invoice") {
    // The tool bar's own back button under a second name, not another button; renaming the object
    // changes it for both pointers.
    PmtBackBtn = BackBtn;
    PmtBackBtn->setObjectName("PmtBackBtn");
    EName_Lbl = ToolBar().title;
    EName_Lbl->setObjectName("EName_Lbl");
    EName_Lbl->setStyleSheet(
        QString("color: %1; font-family: Verdana; font-size: 18pt;").arg(style::kTitleColour));

    auto* content = new QWidget(this);
    auto* outer = new QHBoxLayout(content);
    auto* cheque = new QFrame(content);
    cheque->setObjectName("ChequePanel");
    cheque->setFrameShape(QFrame::StyledPanel);
    cheque->setFixedSize(374, 440);
    outer->addStretch(1);
    outer->addWidget(cheque, 0, Qt::AlignCenter);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(cheque);
    auto* payee = new QHBoxLayout();
    Label1 = new QLabel("Pay to the Order of", cheque);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(kPayee, cheque);
    Label2->setObjectName("Label2");
    Label2->setStyleSheet("font-weight: bold;");
    payee->addWidget(Label1);
    payee->addWidget(Label2, 1);
    column->addLayout(payee);

    auto* dateAndAmount = new QHBoxLayout();
    Check_Date = new QLabel("Check Date", cheque);
    Check_Date->setObjectName("Check_Date");
    Label3 = new QLabel("$", cheque);
    Label3->setObjectName("Label3");
    Amount = MakeEdit(cheque, "Amount", style::kControlHeight, "Amount");
    Amount->setReadOnly(true);
    Amount->setAlignment(Qt::AlignRight);
    dateAndAmount->addWidget(Check_Date, 1);
    dateAndAmount->addWidget(Label3);
    dateAndAmount->addWidget(Amount);
    column->addLayout(dateAndAmount);

    Account_Name = MakeEdit(cheque, "Account_Name", style::kControlHeight, "Account Name");
    // The length limits on this form hold for text set from code in FormShow as well as for typed
    // text.
    Account_Name->setMaxLength(100);
    column->addWidget(Account_Name);

    auto* form = new QFormLayout();
    Bank_Route = MakeEdit(cheque, "Bank_Route", style::kControlHeight, "Bank Route");
    Bank_Route->setMaxLength(30);
    Account_Number = MakeEdit(cheque, "Account_Number", style::kControlHeight, "Account Number");
    Account_Number->setMaxLength(30);
    Bank_Name = MakeEdit(cheque, "Bank_Name", style::kControlHeight);
    Bank_Name->setMaxLength(100);
    form->addRow("Bank Route", Bank_Route);
    form->addRow("Account Number", Account_Number);
    form->addRow("Bank Name", Bank_Name);
    column->addLayout(form);

    SavingsCheckbox = new QCheckBox("Savings", cheque);
    SavingsCheckbox->setObjectName("SavingsCheckbox");
    SavePaymentInfoCheckbox = new QCheckBox("Save as default payment", cheque);
    SavePaymentInfoCheckbox->setObjectName("SavePaymentInfoCheckbox");
    column->addWidget(SavingsCheckbox);
    column->addWidget(SavePaymentInfoCheckbox);
    column->addStretch(1);

    PayBtn = MakeButton(cheque, "PayBtn", "Make Payment", style::kEditHeight);
    PayBtn->setStyleSheet(QString("background: %1; color: white;").arg(style::kLinkColour));
    column->addWidget(PayBtn);
    SetBody(content);

    OnWritingClick(PayBtn, [this] { PayBtnClick(); });
    // textEdited fires for the user's edits only. With textChanged, the setText calls in FormShow
    // and in the handler itself would count as typing.
    QObject::connect(Account_Number, &QLineEdit::textEdited, Account_Number,
                     platform::ui::GuardedSlot(std::function<void(const QString&)>(
                         [this](const QString& t) { Account_NumberChange(t); })));
}

// The mask is no number: the first keystroke in it starts the number anew.
void TPaymentFrm::Account_NumberChange(const QString& text) {
    if (numberTyped_) return;
    // Holds until the next FormShow, so later keystrokes in the same showing are left as the user
    // types them.
    numberTyped_ = true;
    // By now the edit holds the mask and the keystroke together; the plain mask is passed beside
    // that text so the two can be told apart.
    Account_Number->setText(
        Text(TypedOverMask(MaskedAccountNumber(AppObj->Account_Number), text.toStdString())));
}

// The amount is kept as a Currency next to its text, so the payment carries the exact value shown
// and nothing has to be read back from the formatted edit.
void TPaymentFrm::ShowAmount(platform::db::Currency amount) {
    amountShown_ = amount;
    Amount->setText(Text(AmountText(amount)));
}

// "Save as default payment" keeps its state between showings.
void TPaymentFrm::FormShow() {
    EName_Lbl->setText(Text(AppObj->EName));
    Account_Name->setText(Text(AppObj->Account_Name));
    Check_Date->setText(RegionalShortDate(platform::os::Today()));
    ShowAmount(AppObj->IBalance);
    Bank_Route->setText(Text(AppObj->Bank_Route));
    Account_Number->setText(Text(MaskedAccountNumber(AppObj->Account_Number)));
    // Without a stored number there is no mask to replace, so whatever is typed stands from the
    // first key on.
    numberTyped_ = AppObj->Account_Number.empty();
    Bank_Name->setText(Text(AppObj->Bank_Name));
    SavingsCheckbox->setChecked(AppObj->Savings);
    // The lines of the invoice screen this one was opened from: the amount is theirs.
    linesShown_.clear();
    platform::db::Dataset& journal = DoruMod->wJournal;
    // A closed journal, or one without a "Rec" field, leaves the list empty. The numbers are taken
    // once, at showing, so lines that reach wJournal afterwards do not pass for lines the user
    // saw.
    if (journal.Active() && journal.HasField("Rec")) {
        const int rec = journal.FieldIndex("Rec");
        for (int row = 0; row < journal.RecordCount(); ++row) {
            // Cells that hold no 32-bit integer are skipped.
            if (const auto* number = std::get_if<int32_t>(&journal.CellAt(row, rec)))
                linesShown_.push_back(*number);
        }
    }
    BringToFront();
}

void TPaymentFrm::PayByCheck() {
    ChequePayment payment;
    payment.Bank.Bank_Name = Text(Bank_Name);
    payment.Bank.Bank_Route = Text(Bank_Route);
    payment.Bank.Account_Name = Text(Account_Name);
    // The edit may still show the mask, so the stored number goes along with its text.
    payment.Bank.Account_Number = ChequeAccountNumber(Text(Account_Number), AppObj->Account_Number);
    payment.Bank.Savings = SavingsCheckbox->isChecked();
    payment.AmountShown = amountShown_;
    payment.SaveAsDefault = SavePaymentInfoCheckbox->isChecked();
    // AppObj->Invoice is shared and may be left from another choice, so it is sent only when the
    // invoice screen opened this one; otherwise the field keeps its default.
    if (Opener == screen_names::kInvoiceFrm) payment.Invoice = AppObj->Invoice;
    payment.LinesShown = linesShown_;

    const PaymentOutcome outcome = AppObj->PayByCheck(payment);
    // The first three results return with the form still open and its entries untouched, so the
    // user can press again; the last three leave for the ledger.
    switch (outcome.Result) {
        case PaymentResult::NotConnected:
            return;
        case PaymentResult::BankProblem:
            platform::ui::Dialogs::ShowMessage(outcome.Message);
            return;
        case PaymentResult::AmountChanged:
            // Updates amountShown_ as well as the edit. If 50 was shown and 60 is due now, the
            // edit turns to 60 before the message appears, and the next press sends 60 as the
            // amount shown.
            ShowAmount(outcome.NewAmount);
            platform::ui::Dialogs::ShowMessage(outcome.Message);
            return;
        // The message comes before the change of screen, so the user learns why the ledger appears
        // although this press paid nothing.
        case PaymentResult::NothingDue:
        case PaymentResult::Deleted:
            platform::ui::Dialogs::ShowMessage(outcome.Message);
            ShowLedgerLeavingInvoices(*this, true);  // reloaded: where the paid invoice is listed
            return;
        case PaymentResult::Paid:
            ShowLedgerLeavingInvoices(*this, true);
            return;
    }
}

// Returns to whichever screen opened this one; with no opener recorded, the unpaid invoice screen
// is the fallback. Reload takes the same way out.
void TPaymentFrm::BackBtnClick() {
    HandOff(*this, Opener.empty() ? screen_names::kUnpaidInvoiceFrm : Opener);
}
