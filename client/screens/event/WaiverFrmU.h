#pragma once
// The current event's liability-waiver text; Back returns to the registration screen.

#include "client/screens/kit/ClosingForm.h"

class QLabel;
class QTextEdit;
class QToolButton;

class TWaiverFrm : public TClosingForm {
public:
    TWaiverFrm();

    QToolButton* BackBtn = nullptr;
    QLabel* TVRImage = nullptr;
    QTextEdit* Memo1 = nullptr;

    void BackBtnClick();

protected:
    void FormShow() override;
};

extern TWaiverFrm* WaiverFrm;
