/*
 * Shows the price of an event's pass and buys it. FormShow copies title, price and memo from
 * AppObj at each showing, so AppObj must already describe the chosen event. PaymentBtnClick checks
 * that a pass is for sale and that bank details are stored, lets AppObj->PayAllPmt do the
 * purchase, and hands off to the screen ScreenAfterPurchase picks.
 */
#include "client/screens/billing/PayWatchFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/BankCheck.h"
#include "client/core/ScreenNames.h"
#include "client/screens/Navigator.h"
#include "client/screens/billing/PayWatchRules.h"
#include "client/screens/kit/FormColumn.h"
#include "client/screens/kit/OncePerPress.h"
#include "client/screens/kit/ScreenToolBar.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "platform/os/Clock.h"
#include "platform/ui/Dialogs.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TPayWatchFrm* PayWatchFrm = nullptr;

namespace {

constexpr int kColumnWidth = 273;
constexpr int kMemoHeight = 93;

void SetPointSize(QWidget* w, int size) {
    QFont font = w->font();
    font.setPointSize(size);
    w->setFont(font);
}

QLabel* CentredLabel(QWidget* parent, const char* name, const char* text, int size) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    SetPointSize(label, size);
    return label;
}

// An empty string is blank too, because the search finds nothing in it; so is one made of spaces
// and tabs only.
bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// The stored details are only tested for being there; the payment itself carries none of them.
bool BankDetailsStored(const TAppObj& app) {
    // All four must be filled: a stored name, route and account holder with a blank account number
    // still count as incomplete.
    const std::string* fields[] = {&app.Bank_Name, &app.Bank_Route, &app.Account_Name,
                                   &app.Account_Number};
    return std::none_of(std::begin(fields), std::end(fields),
                        [](const std::string* f) { return Blank(*f); });
}

}  // namespace

TPayWatchFrm::TPayWatchFrm() : TMenuScreen("PayWatch") {
    ENameFld = ToolBar().title;
    ENameFld->setText("EName");
    SetPointSize(ENameFld, 18);

    // CentredColumn sets holder, which then serves as parent of the widgets below, so it must be
    // called before they are made.
    QWidget* holder = nullptr;
    QVBoxLayout* column = CentredColumn(Body(), kColumnWidth, holder);
    Label1 = CentredLabel(holder, "Label1", "PayWatch", 36);
    Label2 = CentredLabel(holder, "Label2", "The producer of this event is charging ", 14);
    // The text wraps in the narrow column; the column is laid out from unwrapped heights.
    Label2->setMinimumHeight(Label2->fontMetrics().lineSpacing() * 2 + 4);
    AmountFld = new QLineEdit(holder);
    AmountFld->setObjectName("AmountFld");
    AmountFld->setReadOnly(true);
    AmountFld->setAlignment(Qt::AlignCenter);
    AmountFld->setPlaceholderText("$10");
    SetPointSize(AmountFld, 36);
    PaymentBtn = MakeButton(holder, "PaymentBtn", "Make Payment", style::kEditHeight + 10);
    SetPointSize(PaymentBtn, 20);
    Label3 = new QPushButton("Refund policy", holder);
    Label3->setObjectName("Label3");
    // In a dialog, Enter can press an auto-default button; the link opts out of that.
    Label3->setAutoDefault(false);
    Label3->setFlat(true);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setStyleSheet(
        QString("QPushButton { color: %1; border: none; background: transparent; }")
            .arg(style::kLinkColour));
    SetPointSize(Label3, 14);
    PWMemo = new QPlainTextEdit(holder);
    PWMemo->setObjectName("PWMemo");
    PWMemo->setReadOnly(true);
    PWMemo->setFixedHeight(kMemoHeight);

    for (QWidget* w :
         std::initializer_list<QWidget*>{Label1, Label2, AmountFld, PaymentBtn, Label3, PWMemo}) {
        column->addWidget(w);
    }
    OnWritingClick(PaymentBtn, [this] { PaymentBtnClick(); });
    OnClick(Label3, [this] { Label3Click(); });
}

// The memo is cleared before PWText is tested, so text from an earlier showing cannot remain, and
// without text it is hidden and takes no room in the column. The focus goes to the payment button
// last, after the contents are in place.
void TPayWatchFrm::FormShow() {
    ENameFld->setText(QString::fromStdString(AppObj->EName));
    AmountFld->setText(QString::fromStdString(PassAmountText(AppObj->PayAllAmt)));
    PWMemo->clear();
    if (!AppObj->PWText.empty()) {
        PWMemo->setPlainText(QString::fromStdString(AppObj->PWText));
        PWMemo->show();
    } else {
        PWMemo->hide();
    }
    PaymentBtn->setFocus();
}

// Path stays as the main screen's tile selection left it. A failing purchase is thrown on before
// anything is hidden: the box says why and the screen stays.
void TPayWatchFrm::PaymentBtnClick() {
    if (!AppObj->PayAll) {
        platform::ui::Dialogs::ShowMessage(kNoPassForSale);  // Back returns to the main screen
        return;
    }
    // Tested after PayAll, so nobody is asked to complete bank details for an event that has no
    // pass to buy.
    if (!BankDetailsStored(*AppObj)) {
        platform::ui::Dialogs::ShowMessage(kPaymentInfoIncomplete);
        return;
    }
    // Bought meanwhile on another computer: nothing more is charged, and the event opens.
    if (!AppObj->PayAllPmt()) platform::ui::Dialogs::ShowMessage(kPassBoughtElsewhere);
    // Reached whether PayAllPmt returned true or false, since the account holds the pass in both
    // cases. Of the two dates, an own event uses only BDate and another broadcast event only
    // EDate.
    HandOff(*this, ScreenAfterPurchase(AppObj->Association, AppObj->Broadcast,
                                       platform::os::Today(), AppObj->BDate, AppObj->EDate));
}

void TPayWatchFrm::Label3Click() {
    ShowScreen(screen_names::kRefundFrm);
}
