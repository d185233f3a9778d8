/*
 * Shows the stored bank details for editing and saves them through AppObj. Showing the screen
 * fills the edits from AppObj and hides Save; a user's change brings Save back, so its visibility
 * doubles as the mark for unsaved input that Back checks. The account number appears masked, and
 * numberTyped_ tells whether the edit still holds that mask. A successful save shows the stored
 * values again, which restores the mask.
 */
#include "client/screens/account/BankFrmU.h"

#include "client/core/AccountEdits.h"
#include "client/core/AppUnits.h"
#include "client/core/BankCheck.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/FormColumn.h"
#include "client/screens/kit/OncePerPress.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBankFrm* BankFrm = nullptr;

namespace {

constexpr int kColumnWidth = 360;

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}
std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

TBankFrm::TBankFrm() : TToolBarScreen("Bank Info") {
    BankBackBtn = BackBtn;
    QWidget* holder = nullptr;
    QVBoxLayout* column = CentredColumn(Body(), kColumnWidth, holder);

    using namespace account_columns;
    Bank_Name = MakeEdit(holder, "Bank_Name", style::kEditHeight, "Bank Name");
    Bank_Name->setMaxLength(kBank_Name);
    Bank_Route = MakeEdit(holder, "Bank_Route", style::kEditHeight, "Bank Route (9 digits long)");
    Bank_Route->setMaxLength(kBank_Route);
    Account_Name = MakeEdit(holder, "Account_Name", style::kEditHeight, "Account Name");
    Account_Name->setMaxLength(kAccount_Name);
    Account_Number = MakeEdit(holder, "Account_Number", style::kEditHeight, "Account Number");
    Account_Number->setMaxLength(kAccount_Number);
    SavingsCk = new QCheckBox("Savings", holder);
    SavingsCk->setObjectName("SavingsCk");
    SaveBankBtn = MakeButton(holder, "SaveBankBtn", "Save", style::kEditHeight);
    // Save keeps its space in the layout while hidden, so the centred column does not shift when
    // it appears or goes.
    QSizePolicy keepRoom = SaveBankBtn->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    SaveBankBtn->setSizePolicy(keepRoom);
    SaveBankBtn->hide();
    // The order in this list is the order from top to bottom on the screen.
    for (QWidget* w : std::initializer_list<QWidget*>{Bank_Name, Bank_Route, Account_Name,
                                                      Account_Number, SavingsCk, SaveBankBtn}) {
        column->addWidget(w);
    }

    using platform::ui::GuardedSlot;
    // textEdited fires for the user's typing but not for setText, so ShowStored can fill the edits
    // without bringing up Save.
    QObject::connect(Bank_Name, &QLineEdit::textEdited, Bank_Name,
                     GuardedSlot([this] { Bank_NameChange(); }));
    QObject::connect(Bank_Route, &QLineEdit::textEdited, Bank_Route,
                     GuardedSlot([this] { Bank_RouteChange(); }));
    QObject::connect(Account_Name, &QLineEdit::textEdited, Account_Name,
                     GuardedSlot([this] { Account_NameChange(); }));
    QObject::connect(Account_Number, &QLineEdit::textEdited, Account_Number,
                     GuardedSlot(std::function<void(const QString&)>(
                         [this](const QString& t) { Account_NumberChange(t); })));
    // clicked: the user's toggles only, not the state set on showing
    QObject::connect(SavingsCk, &QCheckBox::clicked, SavingsCk,
                     GuardedSlot([this] { SavingsCkChange(); }));
    OnWritingClick(SaveBankBtn, [this] { SaveBankBtnClick(); });
}

// Each showing starts again from the stored values, so text left from an earlier visit is dropped.
void TBankFrm::FormShow() {
    ShowStored();
    SaveBankBtn->hide();
    BringToFront();
}

void TBankFrm::ShowStored() {
    Bank_Name->setText(Text(AppObj->Bank_Name));
    Bank_Route->setText(Text(AppObj->Bank_Route));
    Account_Name->setText(Text(AppObj->Account_Name));
    Account_Number->setText(Text(MaskedAccountNumber(AppObj->Account_Number)));
    // With no stored number there is no mask to replace, so the edit counts as typed from the
    // start and the first keystroke is taken as it is.
    numberTyped_ = AppObj->Account_Number.empty();
    SavingsCk->setChecked(AppObj->Savings);
}

void TBankFrm::ShowSave() {
    SaveBankBtn->show();
}

// The first edit after showing has changed the mask, not a real number. TypedOverMask gets the
// mask and the changed text and returns what the edit shall hold instead. The flag is then set, so
// later keystrokes stay as typed until ShowStored resets it.
void TBankFrm::Account_NumberChange(const QString& text) {
    if (!numberTyped_) {
        numberTyped_ = true;
        // This setText does not emit textEdited, so the handler does not call itself.
        Account_Number->setText(
            Text(TypedOverMask(MaskedAccountNumber(AppObj->Account_Number), text.toStdString())));
    }
    ShowSave();
}

// A refused or failing save keeps Save shown, the typed texts and AppObj as they were.
void TBankFrm::SaveBankInfo() {
    // The number is passed as the edit shows it: if a stored number was left untouched, that is
    // the mask and not the stored digits. An empty result means the save succeeded.
    const std::string problem =
        AppObj->SaveBankDetails({Text(Bank_Name), Text(Bank_Route), Text(Account_Name),
                                 Text(Account_Number), SavingsCk->isChecked()});
    if (!problem.empty()) {
        platform::ui::Dialogs::ShowMessage(problem);
        return;
    }
    // Showing the stored values again replaces a newly typed number with its mask and resets
    // numberTyped_ for the next edit.
    ShowStored();
    SaveBankBtn->hide();
}

// Typed and not saved (Save is shown): the user says whether it may go.
void TBankFrm::BankBackBtnClick() {
    // isHidden reads the button's own hide state, whatever its parents show. Without unsaved input
    // the question is skipped; with it, an answer other than Yes keeps the user here with the
    // typed text intact.
    if (!SaveBankBtn->isHidden() &&
        platform::ui::Dialogs::MessageDlg(
            kDropBankChanges, platform::ui::DialogType::Confirmation,
            {platform::ui::DialogButton::Yes, platform::ui::DialogButton::No}) !=
            platform::ui::DialogButton::Yes)
        return;
    HandOff(*this, screen_names::kAccountFrm);
}
