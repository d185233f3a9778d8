#pragma once
// The refund policy, in a window of its own over the pay-to-watch screen. Back and the window's
// close button only hide it.

#include "platform/ui/Form.h"

class QTextEdit;
class QToolButton;

class TRefundFrm : public platform::ui::Form {
public:
    TRefundFrm();

    QToolButton* BackBtn = nullptr;
    QTextEdit* Memo1 = nullptr;

    void BackBtnClick() { Hide(); }

protected:
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers) override;
};

extern TRefundFrm* RefundFrm;

// The policy as the window shows it.
extern const char* const kRefundPolicyText;
