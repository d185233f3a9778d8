/*
 * Lets the user view and edit the account's name, address and phone. Each showing fills the edits
 * from AppObj and hides the Save/Cancel panel. From then on the panel's visibility is the record
 * of unsaved typing: Save and Cancel hide it again by refilling the edits once the account has
 * been read, and Back and the two lower buttons consult it before leaving.
 */
#include "client/screens/account/AccountFrmU.h"

#include "client/core/AccountEdits.h"
#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/FormColumn.h"
#include "client/screens/kit/OncePerPress.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

TAccountFrm* AccountFrm = nullptr;

namespace {

constexpr int kColumnWidth = 360;

// Only what the user types counts as a change; filling the edits does not.
void OnUserEdit(QLineEdit* edit, std::function<void()> handler) {
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     platform::ui::GuardedSlot(std::move(handler)));
}

// This pair converts between the stored strings and Qt's text, as UTF-8 in both directions.
QString Text(const std::string& s) {
    return QString::fromStdString(s);
}
std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

TAccountFrm::TAccountFrm() : TMenuScreen("Account Info") {
    // A second name for the button the base has built and connected, so it needs no connection
    // here.
    AccountBackBtn = BackBtn;
    QWidget* holder = nullptr;
    QVBoxLayout* column = CentredColumn(Body(), kColumnWidth, holder);

    using namespace account_columns;
    // Each row holds a reference to a member pointer, so the loop below sets the form's own
    // fields. The order of the rows is the order on the screen.
    const struct {
        QLineEdit*& edit;
        const char* name;
        const char* prompt;
        int width;
    } edits[] = {{RName, "RName", "Full name", kRName},
                 {Address, "Address", "Address", kAddress},
                 {Address2, "Address2", "Address2", kAddress2},
                 {City, "City", "City", kCity},
                 {State, "State", "State", kState},
                 {Zip, "Zip", "Zip", kZip},
                 {Country, "Country", "Country", kCountry},
                 {Phone, "Phone", "Phone", kPhone}};
    for (const auto& e : edits) {
        e.edit = MakeEdit(holder, e.name, style::kEditHeight, e.prompt);
        // The limit also cuts text put in by setText, not just what is typed.
        e.edit->setMaxLength(e.width);
        column->addWidget(e.edit);
    }

    SaveAcctPanel = new QWidget(holder);
    SaveAcctPanel->setObjectName("SaveAcctPanel");
    auto* saveRow = new QHBoxLayout(SaveAcctPanel);
    saveRow->setContentsMargins(0, 0, 0, 0);
    SaveAcctBtn = MakeButton(SaveAcctPanel, "SaveAcctBtn", "Save", style::kEditHeight);
    SaveAcctBtn->setStyleSheet("color: blue;");
    CancelAcctBtn = MakeButton(SaveAcctPanel, "CancelAcctBtn", "Cancel", style::kEditHeight);
    CancelAcctBtn->setStyleSheet("color: red;");
    saveRow->addWidget(SaveAcctBtn);
    saveRow->addWidget(CancelAcctBtn);
    // Keeps the panel's space reserved while it is hidden, so the buttons below do not jump when
    // it appears.
    QSizePolicy keepRoom = SaveAcctPanel->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    SaveAcctPanel->setSizePolicy(keepRoom);
    SaveAcctPanel->hide();
    column->addWidget(SaveAcctPanel);

    ModifyBankBtn = MakeButton(holder, "ModifyBankBtn", "Modify Bank Info", style::kEditHeight);
    // Qt reads a single ampersand as a shortcut mark; the doubled one shows as one.
    SecurityBtn = MakeButton(holder, "SecurityBtn", "Email && Password", style::kEditHeight);
    column->addWidget(ModifyBankBtn);
    column->addWidget(SecurityBtn);

    OnUserEdit(RName, [this] { RNameChange(); });
    OnUserEdit(Address, [this] { AddressChange(); });
    OnUserEdit(Address2, [this] { Address2Change(); });
    OnUserEdit(City, [this] { CityChange(); });
    OnUserEdit(State, [this] { ZipChange(); });
    OnUserEdit(Zip, [this] { ZipChange(); });
    OnUserEdit(Country, [this] { CountryChange(); });
    OnUserEdit(Phone, [this] { PhoneChange(); });
    OnWritingClick(SaveAcctBtn, [this] { SaveAcctBtnClick(); });
    OnClick(CancelAcctBtn, [this] { CancelAcctBtnClick(); });
    OnClick(ModifyBankBtn, [this] { ModifyBankBtnClick(); });
    OnClick(SecurityBtn, [this] { SecurityBtnClick(); });
}

void TAccountFrm::FormShow() {
    ShowNames();
    BringToFront();
}

// Fills the edits without raising the panel, because setText does not emit textEdited. Hiding the
// panel last marks the form as unchanged.
void TAccountFrm::ShowNames() {
    RName->setText(Text(AppObj->RName));
    Address->setText(Text(AppObj->Address));
    Address2->setText(Text(AppObj->Address2));
    City->setText(Text(AppObj->City));
    State->setText(Text(AppObj->State));
    Zip->setText(Text(AppObj->Zip));
    Country->setText(Text(AppObj->Country));
    Phone->setText(Text(AppObj->Phone));
    SaveAcctPanel->hide();
}

// Showing the panel is also what makes MayLeave ask.
void TAccountFrm::ShowSavePanel() {
    SaveAcctPanel->show();
}

// A failing update throws before the reload: the panel stays, the typed texts too.
void TAccountFrm::SaveAcctBtnClick() {
    // The values go by position and are all strings, so a swapped pair would compile and store
    // under the wrong field.
    AppObj->SaveAccountNames({Text(RName), Text(Address), Text(Address2), Text(City), Text(State),
                              Text(Zip), Text(Country), Text(Phone)});
    // If the account cannot be read back, the panel and the typed texts stay as they are.
    if (AppObj->GetAccount()) ShowNames();
}

void TAccountFrm::CancelAcctBtnClick() {
    // Reads the account again before refilling, so the typed texts are dropped only when that
    // succeeds.
    if (AppObj->GetAccount()) ShowNames();
}

// Every way out of the screen asks first: the next showing fills the edits from the stored values.
bool TAccountFrm::MayLeave() const {
    // With the panel hidden nothing is asked. isHidden looks at the panel's own state, so a hidden
    // parent does not make typed changes seem gone. An answer other than Yes keeps the user here.
    return SaveAcctPanel->isHidden() ||
           platform::ui::Dialogs::MessageDlg(
               kDropAccountChanges, platform::ui::DialogType::Confirmation,
               {platform::ui::DialogButton::Yes, platform::ui::DialogButton::No}) ==
               platform::ui::DialogButton::Yes;
}

void TAccountFrm::BackBtnClick() {
    // The base's version does the hiding and the return to the main screen.
    if (MayLeave()) TMenuScreen::BackBtnClick();
}

void TAccountFrm::ModifyBankBtnClick() {
    if (!MayLeave()) return;
    HandOff(*this, screen_names::kBankFrm);
}

void TAccountFrm::SecurityBtnClick() {
    if (!MayLeave()) return;
    // Set only after the user agrees to leave, and before the hand-off, so the e-mail screen can
    // already read it when shown.
    AppObj->Path = screen_names::kAccountFrm;
    HandOff(*this, screen_names::kEmailFrm);
}
