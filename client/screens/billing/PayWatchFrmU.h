#pragma once
// Pay-to-watch: the pass for the whole event of the current event. After the purchase the event
// continues to the live screen, the archive screen or the hub, as its days say.

#include "client/screens/kit/ToolBarScreen.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TPayWatchFrm : public TMenuScreen {
public:
    TPayWatchFrm();

    QLabel* ENameFld = nullptr;  // the tool bar's title
    QLabel* Label1 = nullptr;    // "PayWatch"
    QLabel* Label2 = nullptr;    // "The producer of this event is charging "
    QLineEdit* AmountFld = nullptr;
    QPushButton* PaymentBtn = nullptr;
    QPushButton* Label3 = nullptr;  // "Refund policy", a link
    QPlainTextEdit* PWMemo = nullptr;

    void PaymentBtnClick();
    void Label3Click();

protected:
    void FormShow() override;
};

extern TPayWatchFrm* PayWatchFrm;
