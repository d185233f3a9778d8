#pragma once
// Address and contact block of the current event's producer. Typing in the memo is allowed and
// never saved.

#include "client/screens/kit/ToolBarScreen.h"

class QTextEdit;
class QToolButton;

class TProducerInfoFrm : public THubScreen {
public:
    TProducerInfoFrm();

    QTextEdit* ProducerMemo = nullptr;
    QToolButton* EventBtn = nullptr;  // bottom tool bar: the same as Back
    void EventBtnClick() { BackBtnClick(); }

protected:
    void FormShow() override;
};

extern TProducerInfoFrm* ProducerInfoFrm;
