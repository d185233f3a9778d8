#pragma once
// The end-user licence agreement, opened from the new-account page; Back returns to sign-in.

#include "client/screens/kit/ClosingForm.h"

class QLabel;
class QTextEdit;
class QToolButton;

class TEulaFrm : public TClosingForm {
public:
    TEulaFrm();

    QToolButton* BackBtn = nullptr;
    QLabel* TVRImage = nullptr;
    QTextEdit* Memo1 = nullptr;

    void BackBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TEulaFrm* EulaFrm;

// The agreement as shown, paragraphs separated by blank lines.
const char* EulaText();
